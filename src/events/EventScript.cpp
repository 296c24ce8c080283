#include "events/EventScript.h"

EventScript* EventScript::r = nullptr;

EventScript::EventScript() { r = this; }
EventScript::~EventScript() {
    if (r == this) r = nullptr;
}

void EventScript::start() {}
void EventScript::registerConsole(eng::Registry& reg) { (void)reg; }
void EventScript::chooseRandomEvent() {}
void EventScript::tryEvent(int32_t k) { (void)k; }
void EventScript::checkReminders() {}
void EventScript::request() {}
void EventScript::gift() {}
void EventScript::debtHelp() {}
void EventScript::insult() {}
void EventScript::compliment() {}
void EventScript::theft() {}
void EventScript::badFinances() {}
void EventScript::impressedVisitors() {}
void EventScript::theatreContest() {}
void EventScript::generousDonation() {}
void EventScript::slums() {}
void EventScript::losingFace() {}
void EventScript::financialRelief() {}
void EventScript::authorityRelief() {}
void EventScript::tutGift() {}
