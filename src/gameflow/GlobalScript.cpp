#include "gameflow/GlobalScript.h"

GlobalScript* GlobalScript::r = nullptr;

GlobalScript::GlobalScript() { r = this; }
GlobalScript::~GlobalScript() {
    if (r == this) r = nullptr;
}

Episode& GlobalScript::currentEpisode() {
    auto& eps = currentCampaign.episodes;
    if (currentCampaign.currentEpisodeIndex < eps.size()) return eps[currentCampaign.currentEpisodeIndex];
    return noEpisode_;
}
const Episode& GlobalScript::currentEpisode() const {
    auto& eps = currentCampaign.episodes;
    if (currentCampaign.currentEpisodeIndex < eps.size()) return eps[currentCampaign.currentEpisodeIndex];
    return noEpisode_;
}

void GlobalScript::start() {}
void GlobalScript::registerConsole(eng::Registry& reg) { (void)reg; }

void GlobalScript::fpsCalc(float frameSeconds) { (void)frameSeconds; }
void GlobalScript::autoQual() {}
void GlobalScript::openCampSelection() {}
void GlobalScript::returnFromCampSelection() {}
void GlobalScript::selectCamp(const std::string& camp) { (void)camp; }
void GlobalScript::pressCampStart() {}
void GlobalScript::startCamp() {}
void GlobalScript::continueCamp() {}
void GlobalScript::openSandboxMenu() {}
void GlobalScript::selectSandboxCity(const std::string& city) { (void)city; }
void GlobalScript::startSandboxCity(bool initial) { (void)initial; }
void GlobalScript::continueSandboxCity() {}
void GlobalScript::setFreeModeSwitch(bool on) { (void)on; }
void GlobalScript::openEpisodePanel(const std::string& type) { (void)type; }
void GlobalScript::closeEpisodePanel() {}
void GlobalScript::openRestartConfirm() {}
void GlobalScript::resetEpisode(bool gameOver) { (void)gameOver; }
void GlobalScript::gameOver(int32_t type) { (void)type; }
void GlobalScript::closeGameOverPanel() {}
void GlobalScript::openScreenShotUI() {}
void GlobalScript::openMainMenu() {}
void GlobalScript::resetGame() {}
void GlobalScript::readCampaign(const std::string& campName, int32_t eNr) {
    (void)campName;
    (void)eNr;
}
void GlobalScript::applyEpisode(bool fromLoad) { (void)fromLoad; }
void GlobalScript::nextEpisode() {}
void GlobalScript::checkgoals() {}
void GlobalScript::monthlyEvents() {}
void GlobalScript::midMonthlyEvents() {}
void GlobalScript::checkEpisodeModifiers() {}
void GlobalScript::applyEpisodeModifier(EpisodeModifier& em) { (void)em; }
void GlobalScript::checkChallenges() {}
void GlobalScript::checkHeroChallange() {}
void GlobalScript::openChallenges() {}
void GlobalScript::openChallenge(const std::string& chal) { (void)chal; }
void GlobalScript::closeChallenges() {}
void GlobalScript::setComplInds() {}
int32_t GlobalScript::nrOfActiveBlds(int32_t type) const {
    (void)type;
    return 0;
}

// Placeholders until the save games land in gameflow/Save*.cpp.
void GlobalScript::save(int32_t version) { (void)version; }
void GlobalScript::load(const std::string& fileName, bool startup, bool returnCity) {
    (void)fileName;
    (void)startup;
    (void)returnCity;
}
void GlobalScript::removeSaveFile(const std::string& city, int32_t version) {
    (void)city;
    (void)version;
}
