#include "tutorial/TutorialScript.h"

TutorialScript* TutorialScript::r = nullptr;

TutorialScript::TutorialScript() { r = this; }
TutorialScript::~TutorialScript() {
    if (r == this) r = nullptr;
}

void TutorialScript::start() {}

void TutorialScript::registerConsole(eng::Registry& reg) { (void)reg; }

void TutorialScript::checkStep() {}
