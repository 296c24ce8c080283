// The building information panel: what a tapped building says about itself, and its buttons.
#include "campaigns/Campaign.h"
#include "citylife/WalkerScript.h"
#include "construction/Building.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/WorldScript.h"

namespace {
using Lb = std::shared_ptr<LocalBuilding>;

// displayBldPanel hides all of these before it shows the ones that fit. A button left out of the
// list would stay visible from the building shown before.
const char* const kButtons[] = {"demolish",  "clearRubble", "prodOrder", "tradePartner",
                                "palace",    "temple",      "warehouse", "upgrade",
                                "downgrade", "takeWorker",  "clearQue",  "callTrader"};

// The colour tag is closed within the mark, so the text that follows keeps its own colour.
std::string mark(bool ok) {
    return ok ? StandardColors::r->goodGreenTxt + "•</color>  "
              : StandardColors::r->badRedTxt + "x</color>  ";
}

// The names are compared, not the numbers, so any month whose name equals the current one takes
// the nextMonth wording.
std::string monthOf(int32_t m) {
    std::string w = TimeScript::r->getMonthName(m);
    if (w == TimeScript::r->getMonthName(TimeScript::r->totalMonths)) w = txt::fmt<txt::nextMonth>(w);
    return w;
}
}  // namespace

// Runs each time the panel is displayed, and assigning onClick replaces the earlier handler. The
// handlers carry no building; displayBldPanel records the selected one in the current fields.
// Those that capture this need the ConstructionScript to outlive them.
void ConstructionScript::bindBldPanelButtons() {
    eng::UiPanel& p = eng::Engine::r->ui.panel("bldPanel");
    p.button("demolish").onClick = [this] { demolishBld(); };
    p.button("clearRubble").onClick = [this] { clearRubble(); };
    p.button("prodOrder").onClick = [this] { addProdMaterials(); };
    p.button("tradePartner").onClick = [this] { openTradeRoutesPanel(); };
    p.button("palace").onClick = [this] { openPalacePanel(); };
    p.button("temple").onClick = [this] { openTemplePanel(); };
    // The warehouse is where goods can be thrown away to free the store.
    p.button("warehouse").onClick = [] {
        if (InventoryScript::r) InventoryScript::r->openCloseThrowPanel();
    };
    // The argument is the direction, 1 for up and -1 for down, with one method serving both
    // buttons.
    p.button("upgrade").onClick = [this] { upDownGradeBld(1); };
    p.button("downgrade").onClick = [this] { upDownGradeBld(-1); };
    p.button("takeWorker").onClick = [this] { openTakeWorkerPanel(); };
    p.button("clearQue").onClick = [this] { clearQueButton(); };
    p.button("callTrader").onClick = [this] { callTrader(); };
}

// Records the building as the current one, resets the panel, then describes exactly one state,
// tested in this order: on fire, ruined, abandoned, completed, under construction. Nothing happens
// during construction mode, and a type beyond the end of bldTypes is refused because it is used as
// an index below.
void ConstructionScript::displayBldPanel(const std::shared_ptr<LocalBuilding>& lb) {
    if (constructing || !lb || lb->type >= bldTypes.size()) return;
    auto& ui = eng::Engine::r->ui;
    closeBldCatPanel(false);
    ui.hide("resourcePanel");
    // These fields must be set before any text is built, since residentialTxt, prodTxt and
    // abandonedTxt read currentLb instead of taking a building.
    currentBldObj = lb->id;
    currentLb = lb;
    currentBldType = lb->type;
    // currentBldId still names the building shown before, so this comparison must come ahead of
    // the assignment below. Showing the same building again leaves its side panels open.
    if (!currentBldId.empty() && currentBldId != lb->id) {
        ui.hide("takeWorkerPanel");
        closeSpecialPanels();
    }
    currentBldId = lb->id;
    displayBldInd();

    const Building& t = bldTypes[lb->type];
    eng::UiPanel& p = ui.panel("bldPanel");
    bindBldPanelButtons();
    // Buttons keep their visibility from the last display, so all are switched off first. Demolish
    // is the default that the fire and ruin states take back.
    for (const char* b : kButtons) p.button(b).visible = false;
    p.button("demolish").visible = true;
    // Only a completed building with a worker demand fills this label, so it is emptied here for
    // all the others.
    p.label("staffing").text = "";
    // Hidden for every building; completedTxt opens it again for a trade station.
    ui.hide("smallTradePanel");
    ui.show("bldPanel");

    std::string text = "<b>" + t.bldName + "</b>\n<size=30>";
    // completedTxt only ever sets these to false, so without this reset a shortage found for an
    // earlier building would stick.
    enoughMaterialsA = true;
    enoughMaterialsB = true;
    // Comes before the label is built, which reads removeBldCost and the three material amounts.
    demolitionQuote(lb);
    std::string demolish = txt::fmt<txt::bldDemolish>(StandardColors::r->badRedTxt, removeBldCost,
                                                      StandardColors::r->goodGreenTxt);
    // The lumber entry ends its row, and marble does so only when there is no lumber. With all
    // three materials, lumber stands alone and marble shares the next row with sculpture; without
    // lumber, marble and sculpture get a row each.
    if (demolishLumber > 0) demolish += "   +" + std::to_string(demolishLumber) + " <sprite=3>\n";
    if (demolishMarble > 0)
        demolish +=
            "   +" + std::to_string(demolishMarble) + " <sprite=4>" + (demolishLumber > 0 ? "" : "\n");
    if (demolishSculpture > 0) demolish += "   +" + std::to_string(demolishSculpture) + " <sprite=7>";
    p.button("demolish").label = demolish;

    // The zone of the last building is cleared even when this one shows none. Only a completed,
    // active building that is not a ruin displays its reach, and a fancy zoneType is tested before
    // the building's kind.
    clearZone();
    if (lb->constCompleted && lb->active && !lb->ruins) {
        if (t.zoneType == "fancy")
            displayZone(8, false, true);
        else if (lb->type == BldType::fireStation)
            displayZone(7, false, true);
        else if (lb->type == BldType::market)
            displayZone(6, false, true);
    }

    const int32_t tm = TimeScript::r->totalMonths;
    // The order matters because the conditions can overlap: a burning building is described as
    // burning whatever else is true of it, and completedTxt, with its order buttons, is not
    // reached.
    if (lb->onFire) {
        text += txt::cityOnFire;
        p.button("demolish").visible = false;
    } else if (lb->ruins) {
        // The ruined and abandoned texts take the building name themselves, so they replace the
        // heading; the other states append to it.
        text = txt::fmt<txt::cityRuined>(t.bldName, std::to_string(ruinsAuthorityEffect));
        p.button("demolish").visible = false;
        // From here removeBldCost holds the price of clearing rubble, no longer that of
        // demolition. The division rounds down and the 1 keeps the price above zero: 2 by 2 gives
        // 4 / 3 + 1 = 2, and 3 by 3 gives 4.
        removeBldCost = t.width * t.depth / 3 + 1;
        p.button("clearRubble").visible = true;
        p.button("clearRubble").label =
            txt::fmt<txt::cityClear>(StandardColors::r->redWarningTxt, std::to_string(removeBldCost));
    } else if (lb->abandon != 0) {
        text =
            txt::fmt<txt::cityAbandoned>(t.bldName, std::to_string(abandonAuthorityEffect), abandonedTxt());
        // completedTxt, which normally shows this button, is not called for an abandoned house, so
        // it is switched on here. A shack has no lower kind to go to.
        if (lb->type == BldType::abode || lb->type == BldType::residence)
            p.button("downgrade").visible = true;
    } else if (lb->constCompleted) {
        text += completedTxt(lb);
    } else {
        // Months left: completion in month 14 seen in month 12 gives 2. Only exactly 1 takes the
        // singular text.
        const int32_t n = lb->constructionCompletionMonth - tm;
        const std::string& light = StandardColors::r->lightGreyTxt;
        const std::string& medium = StandardColors::r->mediumGreyTxt;
        text += n == 1 ? txt::fmt<txt::bldUnderConstructionMonth>(light, medium, n)
                       : txt::fmt<txt::bldUnderConstructionMonths>(light, medium, n);
    }
    p.label("main").text = text;
}

// Returns the text, but also switches on buttons, fills the staffing label and clears the material
// flags. It must therefore run after displayBldPanel has reset all of these and set currentLb to
// the same building. The building must not be null and its type must lie within bldTypes, as
// neither is tested here.
std::string ConstructionScript::completedTxt(const std::shared_ptr<LocalBuilding>& lb) {
    const Building& t = bldTypes[lb->type];
    eng::UiPanel& p = eng::Engine::r->ui.panel("bldPanel");
    std::string text;
    // Households show the workers they supply; storage and army bonuses are listed only for the
    // other kinds.
    if (isHousehold(lb->type)) {
        text += txt::fmt<txt::cityWorkerItem>(std::to_string(t.workerSupply));
        if (t.authorityIncr != 0) text += std::to_string(t.authorityIncr) + " <sprite=10>";
    } else {
        if (t.authorityIncr != 0) text += std::to_string(t.authorityIncr) + " <sprite=10>   ";
        if (t.storageIncr != 0) text += txt::fmt<txt::cityStockpileItem>(std::to_string(t.storageIncr));
        if (t.maxArmySizeIncr != 0) text += txt::fmt<txt::cityArmyItem>(std::to_string(t.maxArmySizeIncr));
    }
    const std::string grey = StandardColors::r->lightGreyTxt;
    switch (lb->type) {
        case BldType::shack:
        case BldType::abode:
        case BldType::residence:
            text += residentialTxt();
            break;
        case BldType::market:
            text += txt::fmt<txt::cityThisMarketDistributes>(grey);
            break;
        case BldType::palace:
        case BldType::palaceLv1:
        case BldType::palaceLv2:
            text += palaceTxt();
            break;
        case BldType::tree:
            text += txt::fmt<txt::cityThisTreeProvides>(grey);
            break;
        case BldType::park:
            text += txt::fmt<txt::cityCitizensLoveSpending>(grey);
            break;
        case BldType::monument:
            text += txt::fmt<txt::cityThisBeautifulMonument>(grey);
            break;
        case BldType::warehouse:
            text += txt::fmt<txt::cityGoodsFromFar>(grey);
            break;
        case BldType::modestTemple:
        case BldType::grandTemple:
            text += templeTxt();
            break;
        case BldType::sculptor:
        case BldType::weaponsmith:
        case BldType::barracks:
            // These kinds work from a production queue, so their text tells the queue length and
            // says when it is empty.
            text += prodTxt(false);
            break;
        case BldType::tradeStation:
            text += tradeStationTxt();
            break;
        case BldType::fireStation:
            text += txt::fmt<txt::cityFirefighterWorkingHere>(grey);
            break;
        case BldType::theatre:
            text += txt::fmt<txt::cityPeopleComeHere>(grey);
            break;
        case BldType::tower:
            text += txt::fmt<txt::cityThisTowerWill>(grey);
            break;
        case BldType::square:
            text += txt::fmt<txt::citySquareLikeThis>(grey);
            break;
        case BldType::column:
            text += txt::fmt<txt::cityTallProudColumn>(grey);
            break;
        case BldType::fountain:
            text += txt::fmt<txt::cityColdClearWater>(grey);
            break;
        default:
            // Any kind without a case of its own is described as producing by itself. A new kind
            // with no output needs its own case, or it would get an output line.
            text += prodTxt(true);
            break;
    }
    // Kinds without a worker demand leave the label empty. The button for taking a worker is
    // offered only while the building is inactive.
    if (t.workerDemand > 0) {
        p.label("staffing").text = lb->active ? StandardColors::r->goodGreenTxt + txt::bldStaffed
                                              : StandardColors::r->badRedTxt + txt::bldNoWorker;
        if (!lb->active) p.button("takeWorker").visible = true;
    }
    // Decided by the type's data and not by its kind, so the order button does not depend on the
    // switch above.
    if (t.manualProd) {
        std::string order = txt::fmt<txt::bldProductionOrder>(
            UIScript::r->getTxtSprite(t.outputType), t.inputAmountA, UIScript::r->getTxtSprite(t.inputTypeA));
        // Stock equal to the need is enough: with 4 needed, 3 in store adds the red x and clears
        // the flag, while 4 does not.
        if (InventoryScript::r->checkItem(t.inputTypeA) < t.inputAmountA) {
            order += StandardColors::r->badRedTxt + "x</color>";
            enoughMaterialsA = false;
        }
        // An empty name means there is no second input, and enoughMaterialsB then keeps the true
        // it was given by displayBldPanel.
        if (!t.inputTypeB.empty()) {
            order +=
                "       " + std::to_string(t.inputAmountB) + " " + UIScript::r->getTxtSprite(t.inputTypeB);
            if (InventoryScript::r->checkItem(t.inputTypeB) < t.inputAmountB) {
                order += StandardColors::r->badRedTxt + "x";
                enoughMaterialsB = false;
            }
        }
        p.button("prodOrder").visible = true;
        p.button("prodOrder").label = order;
        p.button("clearQue").visible = lb->productionQue > 0;
    }
    if (lb->type == BldType::tradeStation) {
        // Null when the station has no partner, hence the test before each use. The trader can be
        // called only when the partner's remaining trade volume is exactly 0.
        const City* city = tradePartnerOf(lb);
        if (city && city->remainingTradeVol == 0) p.button("callTrader").visible = true;
        p.button("tradePartner").visible = true;
        p.button("tradePartner").label = city ? txt::bldChangePartner : txt::bldSelectPartner;
        openSmallTradePanel();
    }
    // The label shows the difference between the two building costs, not the full price: a shack
    // at 2 lumber and an abode at 5 would show 3. The size test makes sure the abode's entry
    // exists.
    if (lb->type == BldType::shack && bldTypes.size() > 1) {
        p.button("upgrade").visible = true;
        p.button("upgrade").label = txt::fmt<txt::bldUpgradeToAbode>(
            bldTypes[BldType::abode].constLumber - bldTypes[BldType::shack].constLumber,
            UIScript::r->getTxtSprite("lumber"));
    } else if (lb->type == BldType::abode && bldTypes.size() > 2) {
        // The middle kind is the only one that can go both ways. A residence, the highest, gets
        // only the downgrade button, and a shack only the upgrade.
        p.button("upgrade").visible = true;
        p.button("upgrade").label = txt::fmt<txt::bldUpgradeToResidence>(
            bldTypes[BldType::residence].constLumber - bldTypes[BldType::abode].constLumber,
            UIScript::r->getTxtSprite("lumber"),
            bldTypes[BldType::residence].constMarble - bldTypes[BldType::abode].constMarble,
            UIScript::r->getTxtSprite("marble"));
        p.button("downgrade").visible = true;
    } else if (lb->type == BldType::residence) {
        p.button("downgrade").visible = true;
    }
    if (isPalace(lb->type)) p.button("palace").visible = true;
    if (lb->type == BldType::warehouse) p.button("warehouse").visible = true;
    if (lb->type == BldType::modestTemple || lb->type == BldType::grandTemple)
        p.button("temple").visible = true;
    return text;
}

// Describes currentLb, and gives an empty text when nothing is selected. The needs listed grow
// with the kind of house: food for all, wool from the abode up, oil and a fancy area for the
// residence alone.
std::string ConstructionScript::residentialTxt() {
    const Lb lb = currentLb;
    if (!lb || lb->type >= bldTypes.size()) return {};
    const Building& t = bldTypes[lb->type];
    std::string s = txt::fmt<txt::bldOutputIn>(t.outputAmount, UIScript::r->getTxtSprite(t.outputType),
                                               monthOf(lb->nextProduction));
    // In the very month the house is finished the text stops at the newcomers, leaving out mood,
    // work and supplies.
    if (lb->constructionCompletionMonth == TimeScript::r->totalMonths) return s + txt::bldNewcomers;
    s += "\n\n";
    // Happiness needs all three conditions. A festival is asked only when one of them fails, so an
    // unemployed household reads as happy through the festival while it lasts, with the unemployed
    // line still below.
    if (lb->unhappy == 0 && lb->employed && !lb->financeUnhappy)
        s += txt::fmt<txt::cityHappy>(StandardColors::r->goodGreenTxt);
    else if (festivalHappiness > 0)
        s += txt::fmt<txt::cityHappyDueFestival>(StandardColors::r->goodGreenTxt);
    else
        s += txt::fmt<txt::cityUnhappy>(StandardColors::r->badRedTxt);
    s += "\n" + (lb->employed ? StandardColors::r->goodGreenTxt + txt::bldEmployed
                              : StandardColors::r->badRedTxt + txt::bldUnemployed);
    // The house's own store is shown here, whereas abandonedTxt looks at the stock of the city.
    s += txt::fmt<txt::cityMonthsFood>(mark(lb->foodStock > 0), std::to_string(lb->foodStock));
    if (lb->type != BldType::shack)
        s += txt::fmt<txt::cityMonthsWool>(mark(lb->woolStock > 0), std::to_string(lb->woolStock));
    if (lb->type == BldType::residence) {
        s += txt::fmt<txt::cityMonthsOil>(mark(lb->oilStock > 0), std::to_string(lb->oilStock));
        s += "\n" + mark(checkAccess(lb, "fancy")) + txt::bldInFancyArea;
    }
    // Market access is mentioned only when it is lacking, and for every kind of household.
    if (!checkAccess(lb, "market")) s += txt::fmt<txt::cityNoMarketAccess>(StandardColors::r->badRedTxt);
    return s;
}

// autoProd is true for buildings that produce without orders; false adds the queue to the text.
std::string ConstructionScript::prodTxt(bool autoProd) {
    const Lb lb = currentLb;
    if (!lb || lb->type >= bldTypes.size()) return {};
    const Building& t = bldTypes[lb->type];
    std::string when;
    // The queue is tested before activity, so an idle building without workers and without orders
    // reports the empty queue, not that it is inactive.
    if (!autoProd && lb->productionQue == 0)
        when = txt::bldNothingInQueue;
    else if (!lb->active)
        when = txt::bldInactive;
    else
        when = monthOf(lb->nextProduction);
    std::string s = txt::fmt<txt::bldOutputIn>(t.outputAmount, UIScript::r->getTxtSprite(t.outputType), when);
    if (!autoProd) s += txt::fmt<txt::cityProductionQueue>(std::to_string(lb->productionQue));
    return s;
}

std::string ConstructionScript::palaceTxt() {
    // palaceLevel counts from 0, so the first palace is shown as level 1.
    std::string s = txt::fmt<txt::bldPalaceLevel>(palaceLevel + 1);
    for (int pos = 0; pos < 3; ++pos) {
        // The value 99 marks a place with no advisor, and the bound of 9 keeps the name lookup to
        // entries 0 to 8. A hired advisor is listed before the palace level is considered.
        const uint8_t a = hiredAdvisors[size_t(pos)];
        // The second place opens at palaceLevel 1 and the third at 2; a place still closed leaves
        // a blank row. With palaceLevel 1 and nobody hired, two places read as vacant and the
        // third is blank.
        if (a != 99 && a < 9)
            s += "•  " + advisorNames[a] + "\n";
        else if ((pos == 1 && palaceLevel == 0) || (pos == 2 && palaceLevel < 2))
            s += "\n";
        else
            s += txt::fmt<txt::cityVacantPosition>(StandardColors::r->goodGreenTxt);
    }
    return s;
}

std::string ConstructionScript::templeTxt() {
    // The value 99 stands for no god chosen. Anything else above 8 is treated the same way, which
    // keeps the name lookup in range.
    if (choosenGod == 99 || choosenGod > 8) return txt::bldNoPatronGod;
    return txt::fmt<txt::bldPatronGod>(GodNames[choosenGod]);
}

// Lists what speaks for and against moving in, for the needs of this kind of house. The verdict
// stands first in the text but is put together last, because every line can still change it.
std::string ConstructionScript::abandonedTxt() {
    const Lb lb = currentLb;
    if (!lb) return {};
    bool desirable = true;
    // Builds one row and folds its result into desirable. A single failed condition makes the
    // verdict negative, and no later success can turn it back.
    auto line = [&](bool ok, const std::string& good, const std::string& bad) {
        desirable = desirable && ok;
        return std::string("\n").append(ok ? StandardColors::r->goodGreenTxt + good
                                           : StandardColors::r->badRedTxt + bad);
    };
    std::string lines;
    // The comparison is strict: 10 workers for 10 places means there are no jobs left to offer.
    lines += line(InventoryScript::r->items.workerSupply < InventoryScript::r->items.workerDemand,
                  txt::bldHasJobs, txt::bldLacksJobs);
    lines += line(checkAccess(lb, "market"), txt::bldHasMarket, txt::bldLacksMarket);
    lines += line(InventoryScript::r->checkItem("food") > 0, txt::bldHasFood, txt::bldLacksFood);
    if (lb->type == BldType::abode || lb->type == BldType::residence)
        lines += line(InventoryScript::r->checkItem("wool") > 0, txt::bldHasWool, txt::bldLacksWool);
    if (lb->type == BldType::residence) {
        lines += line(InventoryScript::r->checkItem("oil") > 0, txt::bldHasOil, txt::bldLacksOil);
        lines += line(checkAccess(lb, "fancy"), txt::bldHasFancy, txt::bldLacksFancy);
    }
    // An extra tax in month 10 counts against the house through month 15 and no longer in month
    // 16. The row appears only while it applies, so there is no good counterpart and desirable is
    // cleared by hand.
    if (TimeScript::r->totalMonths < lastExtraTax + 6) {
        lines += txt::fmt<txt::cityXHighTaxes>(StandardColors::r->badRedTxt);
        desirable = false;
    }
    return txt::bldDesirable +
           (desirable ? StandardColors::r->goodGreenTxt + txt::bldDesirableYes
                      : StandardColors::r->badRedTxt + txt::bldDesirableNo) +
           lines;
}

// An unknown name leaves the text empty: the panel still opens, but no sound is played. The
// building panels are closed first, as displayBldPanel in turn hides this one.
void ConstructionScript::displayResourcePanel(const std::string& t) {
    auto& ui = eng::Engine::r->ui;
    closeBldCatPanel(true);
    closeBldPanel();
    std::string text;
    if (t == "fertile")
        text = txt::cityFertileLandThis;
    else if (t == "marble")
        text = txt::cityMarbleDepositBeautiful;
    else if (t == "fish")
        text = txt::cityFishShoalSea;
    else if (t == "forest")
        text = txt::cityForestLumberMill;
    else if (t == "bronze")
        text = txt::cityCopperDepositCopper;
    if (t == "fish")
        SoundScript::r->playOcean();
    else if (!text.empty())
        SoundScript::r->playBirds();
    ui.panel("resourcePanel").label("text").text = text;
    ui.show("resourcePanel");
}
