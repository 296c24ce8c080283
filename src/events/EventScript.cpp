#include "events/EventScript.h"

EventScript* EventScript::r = nullptr;

EventScript::EventScript() { r = this; }
EventScript::~EventScript() {
    if (r == this) r = nullptr;
}

void EventScript::start() {}

void EventScript::registerConsole(eng::Registry& reg) { (void)reg; }

void EventScript::chooseRandomEvent() {}
void EventScript::checkReminders() {}
