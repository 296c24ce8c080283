#include "presentation/CameraScript.h"

CameraScript* CameraScript::r = nullptr;

CameraScript::CameraScript() { r = this; }
CameraScript::~CameraScript() {
    if (r == this) r = nullptr;
}

void CameraScript::start() {}

void CameraScript::registerConsole(eng::Registry& reg) { (void)reg; }


