#include "presentation/SoundScript.h"

SoundScript* SoundScript::r = nullptr;

SoundScript::SoundScript() { r = this; }
SoundScript::~SoundScript() {
    if (r == this) r = nullptr;
}

void SoundScript::start() {}

void SoundScript::registerConsole(eng::Registry& reg) { (void)reg; }


