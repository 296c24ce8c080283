// The campaign records as the console prints them: fields by their own names, in order.
#include "campaigns/Campaign.h"
#include "construction/Building.h"

// Writes one city as a flat object. The keys repeat the field spelling exactly, including visable
// and lastInterraction, so a reader has to look them up in that form.
eng::Json toJson(const City& c) {
    eng::Json j = eng::Json::object();
    j.set("index", c.index);
    j.set("name", c.name);
    j.set("adjective", c.adjective);
    j.set("xPos", c.xPos);
    j.set("yPos", c.yPos);
    j.set("culture", c.culture);
    j.set("trading", c.trading);
    j.set("canTrade", c.canTrade);
    // lb is a pointer and may be null. Only the building's id is written, or a JSON null when
    // there is none, so the dump does not descend into the building.
    j.set("lb", c.lb ? eng::Json(c.lb->id) : eng::Json());
    j.set("sellTypeA", c.sellTypeA);
    j.set("sellTypeB", c.sellTypeB);
    j.set("buyTypeA", c.buyTypeA);
    j.set("buyTypeB", c.buyTypeB);
    j.set("buyingA", c.buyingA);
    j.set("buyingB", c.buyingB);
    j.set("sellingA", c.sellingA);
    j.set("sellingB", c.sellingB);
    j.set("remainingTradeVol", c.remainingTradeVol);
    j.set("requestType", c.requestType);
    j.set("requestAmount", c.requestAmount);
    j.set("requestDeadline", c.requestDeadline);
    j.set("tributeAmount", c.tributeAmount);
    j.set("rebellionMonths", c.rebellionMonths);
    j.set("opinion", c.opinion);
    j.set("status", c.status);
    j.set("militaryStr", c.militaryStr);
    j.set("maxMilitaryStr", c.maxMilitaryStr);
    j.set("towers", c.towers);
    j.set("lastInterraction", c.lastInterraction);
    j.set("visable", c.visable);
    return j;
}

eng::Json toJson(const Goal& g) {
    eng::Json j = eng::Json::object();
    // The kind goes out as its number, the same one the save files use; goalTypeName gives the
    // readable form.
    j.set("type", static_cast<int32_t>(g.type));
    j.set("current", g.current);
    j.set("target", g.target);
    j.set("desc", g.desc);
    j.set("achieved", g.achieved);
    return j;
}

eng::Json toJson(const EpisodeModifier& m) {
    eng::Json j = eng::Json::object();
    // The cast is needed because a scoped enum does not convert to a number by itself.
    j.set("type", static_cast<int32_t>(m.type));
    j.set("month", m.month);
    j.set("id", m.id);
    return j;
}

// Writes an episode with its goals and modifiers nested inside. The overloads for those two stand
// above, so the calls in the loops resolve to them.
eng::Json toJson(const Episode& e) {
    eng::Json j = eng::Json::object();
    j.set("index", e.index);
    j.set("epName", e.epName);
    j.set("descText", e.descText);
    eng::Json goals = eng::Json::array();
    // The array is filled before it is set on the object, so the result does not depend on whether
    // set copies it. Vector order is kept, and an empty vector gives an empty array.
    for (const Goal& g : e.goals) goals.push(toJson(g));
    j.set("goals", goals);
    eng::Json mods = eng::Json::array();
    for (const EpisodeModifier& m : e.modifiers) mods.push(toJson(m));
    j.set("modifiers", mods);
    j.set("cityName", e.cityName);
    j.set("battleLocX", e.battleLocX);
    j.set("battleLocZ", e.battleLocZ);
    j.set("battleLocY", e.battleLocY);
    j.set("returnEpisode", e.returnEpisode);
    j.set("newCity", e.newCity);
    j.set("startingSilver", e.startingSilver);
    j.set("startingLumber", e.startingLumber);
    j.set("startingFood", e.startingFood);
    j.set("startingMarble", e.startingMarble);
    j.set("startingWool", e.startingWool);
    j.set("startingOil", e.startingOil);
    j.set("worldMap", e.worldMap);
    j.set("epStartMonth", e.epStartMonth);
    j.set("canBeAttacked", e.canBeAttacked);
    j.set("canHaveFarms", e.canHaveFarms);
    j.set("northernBattle", e.northernBattle);
    return j;
}

// The root of the dump: episodes and cities are written in full through the overloads above, so
// one call prints the whole campaign tree.
eng::Json toJson(const Campaign& c) {
    eng::Json j = eng::Json::object();
    j.set("sandbox", c.sandbox);
    j.set("campName", c.campName);
    j.set("campDesc", c.campDesc);
    j.set("endText", c.endText);
    eng::Json color = eng::Json::array();
    for (uint8_t v : c.campaignColor) color.push(v);
    j.set("campaignColor", color);
    j.set("currentEpisodeIndex", c.currentEpisodeIndex);
    eng::Json eps = eng::Json::array();
    for (const Episode& e : c.episodes) eps.push(toJson(e));
    j.set("episodes", eps);
    // Array position equals the city number that goals and modifiers refer to, as long as the
    // vector order is kept.
    eng::Json cities = eng::Json::array();
    for (const City& city : c.cities) cities.push(toJson(city));
    j.set("cities", cities);
    j.set("completed", c.completed);
    j.set("gottenSilverHelp", c.gottenSilverHelp);
    j.set("gottenAuthorityHelp", c.gottenAuthorityHelp);
    j.set("campDuration", c.campDuration);
    return j;
}
