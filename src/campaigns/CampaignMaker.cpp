#include "campaigns/CampaignMaker.h"

CampaignMaker* CampaignMaker::r = nullptr;

CampaignMaker::CampaignMaker() { r = this; }
CampaignMaker::~CampaignMaker() {
    if (r == this) r = nullptr;
}

void CampaignMaker::start() {}

void CampaignMaker::registerConsole(eng::Registry& reg) { (void)reg; }

Campaign CampaignMaker::neapolis() { return {}; }
Campaign CampaignMaker::athens() { return {}; }
Campaign CampaignMaker::sparta() { return {}; }
Campaign CampaignMaker::corinth() { return {}; }
Campaign CampaignMaker::naxos() { return {}; }
Campaign CampaignMaker::miletos() { return {}; }
Campaign CampaignMaker::neapolisSandbox() { return {}; }
Campaign CampaignMaker::athensSandbox() { return {}; }
Campaign CampaignMaker::histiaiaSandbox() { return {}; }
Campaign CampaignMaker::spartaSandbox() { return {}; }
Campaign CampaignMaker::corinthSandbox() { return {}; }
Campaign CampaignMaker::anaktorionSandbox() { return {}; }
Campaign CampaignMaker::naxosSandbox() { return {}; }
Campaign CampaignMaker::miletosSandbox() { return {}; }
Campaign CampaignMaker::abydosSandbox() { return {}; }

bool CampaignMaker::build(const std::string& key, Campaign& out) {
    (void)key;
    (void)out;
    return false;
}

Campaign CampaignMaker::makeSandbox(const std::string& city, Campaign source, int sourceEp, int playerCity) {
    (void)city;
    (void)sourceEp;
    (void)playerCity;
    return source;
}
