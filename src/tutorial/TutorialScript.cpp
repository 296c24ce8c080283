#include "tutorial/TutorialScript.h"

TutorialScript* TutorialScript::r = nullptr;

TutorialScript::TutorialScript() { r = this; }
TutorialScript::~TutorialScript() {
    if (r == this) r = nullptr;
}

void TutorialScript::start() {}

void TutorialScript::registerConsole(eng::Registry& reg) { (void)reg; }

void TutorialScript::lightStart() {}
void TutorialScript::resetTutorial() {}
void TutorialScript::leaveTutorial() {}
void TutorialScript::defineSteps() {}
void TutorialScript::checkStep() {}
void TutorialScript::listen(int32_t) {}
void TutorialScript::clearInds() {}
void TutorialScript::openLargePanel() {}
void TutorialScript::closeLargePanel() {}
void TutorialScript::openSmallPanel() {}
void TutorialScript::updateSmallPanel() {}
void TutorialScript::closeSmallPanel() {}
void TutorialScript::updateLargePanel() {}
void TutorialScript::setLimitations(bool) {}
void TutorialScript::inGameBattleExplain() {}
#ifdef OIKIST_DEV
void TutorialScript::debugSkip(int32_t) {}
#endif
eng::Routine TutorialScript::nextStep() { co_return; }
bool TutorialScript::goalMet() const { return false; }
int32_t TutorialScript::goalCount() const { return 0; }
