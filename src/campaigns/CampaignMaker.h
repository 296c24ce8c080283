#pragma once
#include "engine/Registry.h"

class CampaignMaker {
public:
    static CampaignMaker* r;

    CampaignMaker();
    ~CampaignMaker();
    CampaignMaker(const CampaignMaker&) = delete;
    CampaignMaker& operator=(const CampaignMaker&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);


};
