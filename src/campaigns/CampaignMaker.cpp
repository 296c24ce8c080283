#include "campaigns/CampaignMaker.h"

CampaignMaker* CampaignMaker::r = nullptr;

CampaignMaker::CampaignMaker() { r = this; }
CampaignMaker::~CampaignMaker() {
    if (r == this) r = nullptr;
}

void CampaignMaker::start() {}

void CampaignMaker::registerConsole(eng::Registry& reg) { (void)reg; }


