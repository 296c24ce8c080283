#include "presentation/StandardColors.h"

StandardColors* StandardColors::r = nullptr;

StandardColors::StandardColors() { r = this; }
StandardColors::~StandardColors() {
    if (r == this) r = nullptr;
}

void StandardColors::start() {}

void StandardColors::registerConsole(eng::Registry& reg) { (void)reg; }


