#include "presentation/UIScript.h"

UIScript* UIScript::r = nullptr;

UIScript::UIScript() { r = this; }
UIScript::~UIScript() {
    if (r == this) r = nullptr;
}

void UIScript::start() {}

void UIScript::registerConsole(eng::Registry& reg) { (void)reg; }

void UIScript::monthlyEvents() {}
