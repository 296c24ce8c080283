#pragma once
// The fixed contents of the game: six campaigns and nine sandbox cities. Every builder makes a
// complete, new record; nothing is shared between two builds.
#include <string>

#include "campaigns/Campaign.h"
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

    // The campaigns.
    Campaign neapolis();
    Campaign athens();
    Campaign sparta();
    Campaign corinth();
    Campaign naxos();
    Campaign miletos();

    // The sandbox cities.
    Campaign neapolisSandbox();
    Campaign athensSandbox();
    Campaign histiaiaSandbox();
    Campaign spartaSandbox();
    Campaign corinthSandbox();
    Campaign anaktorionSandbox();
    Campaign naxosSandbox();
    Campaign miletosSandbox();
    Campaign abydosSandbox();

    // The builder for a campaign key ("Athens campaign", "Athens sandbox"); false for an unknown key.
    bool build(const std::string& key, Campaign& out);

  private:
    // A sandbox city made from episode `sourceEp` of `source`, the player ruling world city `playerCity`.
    Campaign makeSandbox(const std::string& city, Campaign source, int sourceEp, int playerCity);
};
