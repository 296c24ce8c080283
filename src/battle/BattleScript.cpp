/*
 * Runs a field battle from setup to aftermath on a grid of tiles, with a Soldier record for each
 * occupied tile. setupBattle reads a ConflictData, lays out both sides and starts the battleTurns
 * routine, whose ticks play no turns until startBattle is called. Every ticksPerTurn ticks
 * playTurn resolves the melee, closes the ranks, lets towers shoot, offers a stance and looks for
 * a winner. tileGrid and soldiers describe the same positions and must change together: melee
 * marks a loss in the grid, and moveSoldiers then turns the mark into a dead soldier. endBattle
 * sends the losers running, and returnFromBattle writes the result back.
 */
#include "battle/BattleScript.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleShared.h"
#include "construction/ConstructionScript.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/CameraScript.h"
#include "presentation/SoundScript.h"
#include "presentation/StandardColors.h"
#include "presentation/UIScript.h"
#include "tutorial/TutorialScript.h"
#include "world/City.h"
#include "world/ConflictData.h"
#include "world/WorldScript.h"

BattleScript* BattleScript::r = nullptr;

// City number 99 means no enemy, giving null. For other numbers the world must exist, because
// cityAt is called on it without a test.
City* BattleScript::enemyCity() const {
    return enemyCityNr == 99 ? nullptr : WorldScript::r->cityAt(enemyCityNr);
}

using namespace bt;

BattleScript::BattleScript() { r = this; }
// A newer instance may have taken over r, so it is cleared only while it still points at this
// object.
BattleScript::~BattleScript() {
    if (r == this) r = nullptr;
}

void BattleScript::start() {
    tileGrid.assign(gridWidth, std::vector<uint8_t>(gridDepth, emptyTile));
    ensureUi();
}

// Coordinates off the field read as empty, so callers may look past an edge. The second test
// covers a grid that has not been sized yet, or not to gridWidth by gridDepth.
uint8_t BattleScript::tile(int32_t x, int32_t z) const {
    if (x < 0 || z < 0 || x >= gridWidth || z >= gridDepth) return emptyTile;
    if (static_cast<size_t>(x) >= tileGrid.size() || static_cast<size_t>(z) >= tileGrid[x].size())
        return emptyTile;
    return tileGrid[x][z];
}

// Writes off the field are dropped. Unlike tile(), this relies on tileGrid already having its full
// size, which start() and setupBattle() give it.
void BattleScript::setTile(int32_t x, int32_t z, uint8_t v) {
    if (x < 0 || z < 0 || x >= gridWidth || z >= gridDepth) return;
    tileGrid[x][z] = v;
}

// The place is the enemy's city when the player attacks and the player's own city when defending,
// or an empty string if that city is not found.
std::string BattleScript::placeName() const {
    if (playerAttacks) return enemyCity() ? enemyCity()->name : std::string();
    City* own = WorldScript::r->getPlayerCity();
    return own ? own->name : std::string();
}

// ---------------------------------------------------------------- setup

bool BattleScript::setupBattle(ConflictData& cd) {
    ensureUi();
    ui().hide(stancePicture);
    ui().hide(responseGroup);
    ui().panel(battleHud).button("flee").visible = false;

    City* enemy = WorldScript::r->cityAt(cd.enemyCity);
    if (!enemy) {
        // A conflict without an enemy city cannot be fought: drop it and give the clock back.
        eng::log("setupBattle refused: no enemy city (" + std::to_string(cd.enemyCity) + ")");
        if (WorldScript::r) WorldScript::r->resetConflict();
        TimeScript::r->returnPausePlay();
        return false;
    }
    // Set before placeAndTowers, which looks up the enemy's towers through enemyCity().
    enemyCityNr = cd.enemyCity;
    inBattle = true;
    battleEndTime = -1;
    pArmySize = cd.playerSoldiers;
    eArmySize = cd.enemySoldiers;
    towers.clear();
    // The scene nodes of leftover arrows are destroyed before the list is cleared, since the list
    // holds their ids.
    for (const Arrow& a : arrows) scene().destroy(a.g);
    arrows.clear();
    timeRemaining = 0;
    turnWaitTime = 0;
    turnCount = 0;
    currentEnemyStance.clear();

    // Fixes battleLocation, which createSoldiers adds to every tile position, so it has to come
    // before the soldiers are made.
    placeAndTowers(cd);

    removeSoldierModels();
    battleHasEnded = false;
    tileGrid.assign(gridWidth, std::vector<uint8_t>(gridDepth, emptyTile));

    int32_t columns = fieldColumns(pArmySize, eArmySize);
    // Each side has half the grid's depth. On a 10 by 10 grid, 90 against 40 gives 10 columns and
    // room for 50 a side, so 90 is cut to 50 and 40 stays.
    int32_t capacity = columns * (gridDepth / 2);
    pArmySize = std::min(pArmySize, capacity);
    eArmySize = std::min(eArmySize, capacity);
    // Taken after the cut, so soldiers who found no room on the field are not counted as losses
    // later.
    pOrigArmySize = pArmySize;
    eOrigArmySize = eArmySize;
    playerAttackMod = 0;
    enemyAttackMod = 0;

    northernBattle = cd.northernBattle;
    northSide = northernBattle ? enemyTile : playerTile;
    southSide = northernBattle ? playerTile : enemyTile;

    formation(columns);
    createSoldiers();
    setMorale();
    updateSizeUI();
    // Shows the base and the bonus apart: 30 soldiers with a bonus of 3 have a morale of 14, shown
    // as "11 + 3".
    if (moraleBonus() > 0)
        ui().panel(battleHud).label("pMorale").text =
            std::to_string(pMorale - moraleBonus()) + " + " + std::to_string(moraleBonus());
    battleInfoPanel(true);

    battleHasStarted = false;
    eng::Scheduler& sch = engine().scheduler;
    // A routine left from an earlier battle would tick alongside the new one and double the pace,
    // so it is stopped first.
    if (routineId_ && sch.running(routineId_)) sch.stop(routineId_);
    routineId_ = sch.start(battleTurns(), "BattleScript.battleTurns");
    return true;
}

// Battle types below 4 are fought on the enemy's field, the rest at home. This sets playerAttacks,
// battleLocation and the firing points in towers, which sit 1.9 above each tower's base.
void BattleScript::placeAndTowers(const ConflictData& cd) {
    const Episode* ep = GlobalScript::r ? &GlobalScript::r->currentEpisode() : nullptr;
    float locY = ep ? ep->battleLocY : 0;
    if (cd.battleType < 4) {
        playerAttacks = true;
        battleLocation = {foreignFieldX, locY, foreignFieldZ};
        for (int i = 0; i < 2; ++i) {
            eng::SceneNode* t = scene().get(foreignTowers_[i]);
            if (!t) continue;
            t->visible = false;
            // The two tower models stand for the enemy city's towers: with one tower, index 0 is
            // shown and shoots while index 1 stays hidden.
            if (enemyCity() && enemyCity()->towers > i) {
                t->visible = true;
                towers.push_back({t->pos.x, t->pos.y + 1.9f, t->pos.z});
            }
        }
    } else {
        playerAttacks = false;
        ui().show(battlePanel);
        ui().show(battleHud);
        showSoldierLayer(true);
        float x = ep ? ep->battleLocX : 0, z = ep ? ep->battleLocZ : 0;
        battleLocation = {x, locY, z};
        CameraScript::r->moveTo({x + 10, locY, z + 5});
        // At home the player's own towers shoot, provided they are finished and not in ruins.
        if (ConstructionScript::r)
            for (const auto& lb : ConstructionScript::r->placedLbs)
                if (lb && lb->type == BldType::tower && lb->constCompleted && !lb->ruins)
                    towers.push_back({float(lb->xPos), lb->yPos + 1.9f, float(lb->zPos)});
    }
}

// Picks the width of the formation from the larger army: 30 gives 10 columns, 19 gives 9, and a
// single soldier gives 1. Two empty armies give 0, which formation() takes as nothing to place.
int32_t BattleScript::fieldColumns(int32_t pSize, int32_t eSize) const {
    int32_t d = std::max(pSize, eSize);
    if (d >= 20)
        d /= 3;
    else if (d >= 2)
        d /= 2;
    return std::clamp(d, 0, gridWidth);
}

void BattleScript::formation(int32_t columns) {
    if (columns <= 0) return;
    // Centres the columns. With a width of 10 and 7 columns, f is 1 and the odd remainder moves
    // the start to 2; last is 8, so columns 2 to 8 are used.
    int32_t f = (gridWidth - columns) / 2;
    int32_t c0 = (gridWidth - columns) % 2 ? f + 1 : f;
    int32_t last = gridWidth - 1 - f;
    int32_t half = gridDepth / 2;
    // Fills row by row from the front line backwards, so a last row that is not full ends up at
    // the rear. dir is -1 for the south and +1 for the north, away from the enemy.
    auto fill = [&](uint8_t side, int32_t count, int32_t frontRow, int32_t dir) {
        int32_t x = c0, z = frontRow;
        for (int32_t n = 0; n < count; ++n) {
            setTile(x, z, side);
            if (++x > last) {
                x = c0;
                z += dir;
            }
        }
    };
    fill(southSide, southSide == playerTile ? pArmySize : eArmySize, half - 1, -1);
    fill(northSide, northSide == playerTile ? pArmySize : eArmySize, half, +1);
}

// Makes one soldier for each occupied tile, with ids counting up from 0. An id therefore never
// equals -1, which findSoldier uses to mean a search by position.
void BattleScript::createSoldiers() {
    nextSoldierId_ = 0;
    for (int32_t x = 0; x < gridWidth; ++x)
        for (int32_t z = 0; z < gridDepth; ++z) {
            uint8_t v = tile(x, z);
            if (v != playerTile && v != enemyTile) continue;
            Soldier s;
            s.id = nextSoldierId_++;
            s.locX = x;
            s.locZ = z;
            s.hasArrived = true;
            s.exactLoc = {battleLocation.x + x, battleLocation.y, battleLocation.z + z};
            createSoldierModel(s, v);
            soldiers.push_back(s);
        }
}

// Gives 0 to 3: 2 for the god and 1 for the advisor. The loop stops at the first match, so a
// duplicate advisor adds nothing.
int32_t BattleScript::moraleBonus() const {
    int32_t bonus = 0;
    if (ConstructionScript::r) {
        if (ConstructionScript::r->choosenGod == 6) bonus += 2;  // Ares
        for (uint8_t a : ConstructionScript::r->hiredAdvisors)
            if (a == 1) {  // the General
                bonus += 1;
                break;
            }
    }
    return bonus;
}

// Morale starts near a third of the army while each loss costs one point of both, so larger armies
// break before their last soldier falls: 30 soldiers without a bonus start at 11.
void BattleScript::setMorale() {
    pMorale = pOrigMorale = pArmySize / 3 + 1 + moraleBonus();
    eMorale = eOrigMorale = eArmySize / 3 + 1;
}

// ---------------------------------------------------------------- the fight

void BattleScript::startBattle() {
    // Needs a battle that is set up and not yet begun, so a second press cannot reset turnCount
    // halfway through.
    if (!inBattle || battleHasStarted || battleHasEnded) return;
    updateSizeUI();
    ui().hide(fadePanel);
    ui().hide(battlePanel);
    ui().panel(battleHud).button("flee").visible = true;
    turnCount = 0;
    battleHasStarted = true;
    int32_t half = gridDepth / 2;
    for (const Soldier& s : soldiers)
        if (!s.dead && (s.locZ == half - 1 || s.locZ == half)) setAnim(s, "attacking", true);
}

// Never returns by itself. It runs from setupBattle until returnFromBattle, or the next setup,
// stops it in the scheduler.
eng::Routine BattleScript::battleTurns() {
    for (;;) {
        co_await eng::wait(waitTime);
        tick();
    }
}

void BattleScript::tick() {
    if (timeRemaining > 0) {
        --timeRemaining;
        ui().panel(responseGroup).slider("countdown").value = float(timeRemaining);
        if (timeRemaining == 0) {
            SoundScript::r->playInfoBox();
            // Running out of time counts as the answer "nothing". It goes straight to answerStance
            // because playerResponse ignores answers once timeRemaining is 0.
            answerStance("nothing");
            ui().hide(responseGroup);
        }
    }
    if (!battleHasStarted) return;
    // endBattle sets battleEndTime to 1 and each later tick adds one, which gives the losers time
    // to run before all animation stops at 20.
    if (battleEndTime >= 20) {
        stopAllAnim();
        return;
    }
    moveSoldierModels();
    moveArrows();
    // After the end, models and arrows still move but no further turn is played.
    if (battleEndTime > 0) {
        ++battleEndTime;
        return;
    }
    if (++turnWaitTime < ticksPerTurn) return;
    playTurn();
}

// The order matters: attack() marks the fallen, moveSoldiers() removes them and closes the ranks,
// and the towers then aim at the new positions. Towers shoot on turns 0, 2, 4 and so on.
void BattleScript::playTurn() {
    attack();
    moveSoldiers();
    if (turnCount % 2 == 0) towerActions();
    setEnemyStance();
    updateSizeUI();
    turnWaitTime = 0;
    ++turnCount;
    if (decide()) endBattle();
}

// The enemy is tested first, so if both sides are spent at the same moment the player wins. Lost
// morale ends the battle just as a lost army does.
bool BattleScript::decide() {
    if (eArmySize <= 0 || eMorale <= 0) {
        playerWon = true;
        return true;
    }
    if (pArmySize <= 0 || pMorale <= 0) {
        playerWon = false;
        return true;
    }
    return false;
}

void BattleScript::arrowLands(const Arrow& a) {
    if (!a.targetIsAlive) return;
    // Only a soldier still standing can be hit: another arrow or the melee may have felled it.
    int idx = findSoldier(a.targetId, 0, 0);
    if (idx < 0) return;
    // Towers belong to the defender, so an arrow costs the attacking side a soldier and a point of
    // morale.
    if (playerAttacks) {
        --pArmySize;
        --pMorale;
    } else {
        --eArmySize;
        --eMorale;
    }
    Soldier& s = soldiers[idx];
    // The tile is cleared while the soldier still knows its place; soldierFalls overwrites locX
    // and locZ.
    setTile(s.locX, s.locZ, emptyTile);
    soldierFalls(idx, {a.target.x, a.target.y - 3, a.target.z}, false);
    updateSizeUI();
    if (decide()) endBattle();
}

// Marks a soldier dead, lays its model down and gives it a point to sink to. The record stays in
// the list, so indices remain valid; the caller handles the tile and the counts.
void BattleScript::soldierFalls(int index, eng::Vec3 sinkTo, bool disarmArrow) {
    if (index < 0 || static_cast<size_t>(index) >= soldiers.size()) return;
    Soldier& s = soldiers[index];
    // The dead flag and the fallenLoc position take the soldier out of the searches by id and by
    // tile.
    s.dead = true;
    s.locX = fallenLoc;
    s.locZ = fallenLoc;
    s.hasArrived = false;
    s.exactLoc = sinkTo;
    if (eng::SceneNode* n = scene().get(s.g)) {
        n->pos.y += 0.1f;
        n->rot.x += 90;
        n->anim.clear();
    }
    if (disarmArrow)
        for (Arrow& a : arrows)
            if (a.targetId == s.id) {
                a.targetIsAlive = false;
                break;
            }
}

// Rolls once for each column where the two front rows face each other, so at most one soldier
// falls per column. The fallen are only marked here; moveSoldiers removes them.
void BattleScript::attack() {
    bool anyPair = false;
    int32_t half = gridDepth / 2;
    for (int32_t x = 0; x < gridWidth; ++x) {
        uint8_t a = tile(x, half - 1), b = tile(x, half);
        bool facing = (a == playerTile && b == enemyTile) || (a == enemyTile && b == playerTile);
        if (!facing) continue;
        anyPair = true;
        float rv = engine().random.value();
        // With both modifiers at 0, a roll of 0.95 fells the enemy, 0.05 fells the player's
        // soldier and 0.5 fells nobody. An enemy modifier of 0.1 raises the player's risk to rolls
        // below 0.2.
        if (rv + playerAttackMod > 0.9f) {
            setTile(x, enemyFrontRow(), fallenTile);
            --eArmySize;
            --eMorale;
        } else if (rv - enemyAttackMod < 0.1f) {
            setTile(x, playerFrontRow(), fallenTile);
            --pArmySize;
            --pMorale;
        }
    }
    if (!anyPair) eng::log("no enemy!");
}

// With id -1 it searches by tile, otherwise by id, ignoring x and z. It returns an index into
// soldiers, not an id, or -1 when no living soldier matches.
int BattleScript::findSoldier(int32_t id, int32_t x, int32_t z) {
    for (size_t i = 0; i < soldiers.size(); ++i) {
        const Soldier& s = soldiers[i];
        if (s.dead) continue;
        if (id == -1 ? (s.locX == x && s.locZ == z) : s.id == id) return static_cast<int>(i);
    }
    if (id == -1) eng::log("soldier not found on X" + std::to_string(x) + " Z" + std::to_string(z));
    return -1;
}

// Changes the record at once and leaves the model to walk: hasArrived goes false and exactLoc
// holds the goal. Without affectTileGrid the tiles stay as they are, as a flight off the field
// needs.
void BattleScript::moveSoldier(int32_t oldX, int32_t oldZ, int32_t newX, int32_t newZ, uint8_t side,
                               bool affectTileGrid) {
    int idx = findSoldier(-1, oldX, oldZ);
    if (idx < 0) return;
    Soldier& s = soldiers[idx];
    s.locX = newX;
    s.locZ = newZ;
    s.hasArrived = false;
    setAnim(s, "marching", true);
    s.exactLoc = {battleLocation.x + newX, battleLocation.y, battleLocation.z + newZ};
    if (affectTileGrid) {
        setTile(oldX, oldZ, emptyTile);
        setTile(newX, newZ, side);
    }
}

// Empties the tile and lets the soldier sink 3 units from where its model is drawn, which may lie
// between two tiles. An arrow already on its way to it loses its target.
void BattleScript::frontSoldierFalls(int32_t x, int32_t z) {
    setTile(x, z, emptyTile);
    int idx = findSoldier(-1, x, z);
    if (idx < 0) return;
    const eng::SceneNode* n = scene().get(soldiers[idx].g);
    eng::Vec3 p = n ? n->pos : soldiers[idx].exactLoc;
    soldierFalls(idx, {p.x, p.y - 3, p.z}, true);
}

void BattleScript::moveSoldiers() {
    const uint8_t S = southSide, N = northSide;
    const int32_t W = gridWidth, half = gridDepth / 2;
    const int32_t sFront = half - 1, nFront = half;

    // Fallen front soldiers: the column behind steps up.
    for (int32_t x = 0; x < W; ++x) {
        if (tile(x, sFront) == fallenTile) {
            frontSoldierFalls(x, sFront);
            // Works from the front backwards, so each soldier steps onto a tile that has just been
            // vacated; the other direction would put two on one tile.
            for (int32_t z = sFront - 1; z >= 0; --z)
                if (tile(x, z) == S) moveSoldier(x, z, x, z + 1, S, true);
            SoundScript::r->playDeathSound();
        }
        if (tile(x, nFront) == fallenTile) {
            frontSoldierFalls(x, nFront);
            for (int32_t z = nFront + 1; z < gridDepth; ++z)
                if (tile(x, z) == N) moveSoldier(x, z, x, z - 1, N, true);
            SoundScript::r->playDeathSound();
        }
    }

    // Gaps are filled from the row behind: straight behind first, then the nearest neighbours.
    const int32_t offsets[5] = {0, 1, -1, 2, -2};
    auto fillFrom = [&](int32_t x, int32_t z, int32_t fromZ, uint8_t side) {
        for (int32_t o : offsets) {
            int32_t fx = x + o;
            if (fx < 0 || fx >= W) continue;
            if (tile(fx, fromZ) == side) {
                moveSoldier(fx, fromZ, x, z, side, true);
                return;
            }
        }
    };
    // A gap is filled only if the tile ahead of it is occupied. For the front row that tile is the
    // enemy's front, so gaps with no opponent are left alone.
    for (int32_t z = sFront; z >= 1; --z)
        for (int32_t x = 0; x < W; ++x)
            if (tile(x, z) == emptyTile && tile(x, z + 1) != emptyTile) fillFrom(x, z, z - 1, S);
    for (int32_t z = nFront; z <= gridDepth - 2; ++z)
        for (int32_t x = 0; x < W; ++x)
            if (tile(x, z) == emptyTile && tile(x, z - 1) != emptyTile) fillFrom(x, z, z + 1, N);

    // The front rows close towards the middle.
    const int32_t M = W / 2;
    // Goes outwards from the middle, so a vacated tile can be taken by the next soldier. With M at
    // 5 and soldiers on 6 and 7, 6 moves to 5 and then 7 to 6.
    auto close = [&](int32_t z, uint8_t side) {
        for (int32_t x = M; x < W; ++x)
            if (x - 1 >= 0 && tile(x, z) == side && tile(x - 1, z) == emptyTile)
                moveSoldier(x, z, x - 1, z, side, true);
        for (int32_t x = M; x >= 0; --x)
            if (x + 1 < W && tile(x, z) == side && tile(x + 1, z) == emptyTile)
                moveSoldier(x, z, x + 1, z, side, true);
    };
    close(sFront, S);
    close(nFront, N);
}

void BattleScript::towerActions() {
    const uint8_t underFire = playerAttacks ? playerTile : enemyTile;
    // True when the side under fire stands in the south half, which decides the end of the field
    // where the search begins.
    const bool southern = (playerAttacks && northernBattle) || (!playerAttacks && !northernBattle);
    const int32_t half = gridDepth / 2;
    std::vector<int32_t> aimedAt;  // soldier ids already targeted in this volley
    auto aimed = [&](int32_t id) { return std::find(aimedAt.begin(), aimedAt.end(), id) != aimedAt.end(); };

    for (const eng::Vec3& fp : towers) {
        std::vector<int> candidates;
        // Starts at the outer edge and stops at the first row holding a soldier not yet targeted,
        // so the rear ranks are shot at before the front.
        for (int32_t k = 0; k < half && candidates.empty(); ++k) {
            int32_t z = southern ? k : gridDepth - 1 - k;
            for (int32_t x = 0; x < gridWidth; ++x) {
                if (tile(x, z) != underFire) continue;
                int idx = findSoldier(-1, x, z);
                if (idx >= 0 && !aimed(soldiers[idx].id)) candidates.push_back(idx);
            }
        }
        // No untargeted soldier is left for this tower, so later towers would find none either.
        if (candidates.empty()) return;
        int best = -1;
        float bestDist = 0;
        for (int idx : candidates) {
            // Distances are in world units: the soldier's column placed on the field.
            float d = std::fabs(battleLocation.x + soldiers[idx].locX - fp.x);
            if (best < 0 || d < bestDist) {
                best = idx;
                bestDist = d;
            }
        }
        // Range is measured along x alone. A tower out of reach skips its shot and leaves the
        // soldier free for the next tower.
        if (bestDist > towerRange) {
            eng::log("tower out of range: " + std::to_string(bestDist));
            continue;
        }
        const Soldier& s = soldiers[best];
        aimedAt.push_back(s.id);
        const eng::SceneNode* sn = scene().get(s.g);
        eng::Vec3 sp = sn ? sn->pos : s.exactLoc;
        Arrow a;
        a.target = {sp.x, sp.y + 0.5f, sp.z};
        a.targetId = s.id;
        a.targetIsAlive = true;
        a.g = scene().create("arrow", "arrow");
        eng::SceneNode* an = scene().get(a.g);
        an->layer = "battle";
        an->pos = {fp.x + 1, fp.y, fp.z + 1};
        an->visible = soldierLayerShown;
        // Look at the target: yaw about y, pitch about x.
        float dx = a.target.x - an->pos.x, dy = a.target.y - an->pos.y, dz = a.target.z - an->pos.z;
        // Angles are in degrees. A target 2 lower and 10 away gives a pitch of about 11.3, and
        // equal dx and dz give a yaw of 45.
        an->rot = {float(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180 / M_PI),
                   float(std::atan2(dx, dz) * 180 / M_PI), 0};
        arrows.push_back(a);
        SoundScript::r->playArrow();
    }
}

// ---------------------------------------------------------------- stances

void BattleScript::setEnemyStance() {
    // A stance still waiting for its answer is kept, so a new turn does not replace it or restart
    // its countdown.
    if (timeRemaining > 0) return;
    eng::UiPanel& sp = ui().panel(stancePicture);
    ui().hide(stancePicture);
    sp.image("attack").visible = false;
    sp.image("open").visible = false;
    // A roll above 0.8 offers no stance this turn; "nothing" matches neither branch in
    // answerStance.
    if (engine().random.value() > 0.8f) {
        currentEnemyStance = "nothing";
        ui().hide(responseGroup);
        return;
    }
    int stance = engine().random.range(0, nrOfPossibleStances - 1);
    currentEnemyStance = stance == 0 ? "attack" : "open";
    sp.image(stance == 0 ? "attack" : "open").visible = true;
    ui().show(responseGroup);
    timeRemaining = stanceTicks;
    ui().show(stancePicture);
    ui().panel(responseGroup).slider("countdown").value = float(stanceTicks);
    randomizeButtons();
    SoundScript::r->playInfoBox();
}

void BattleScript::playerResponse(const std::string& word) {
    // Only a stance still waiting can be answered; a second press must not strike twice.
    if (timeRemaining <= 0) {
        eng::log("playerResponse ignored: no stance waiting");
        return;
    }
    answerStance(word);
}

// Defending against "attack" prevents a loss, and any other answer costs the player a soldier.
// Attacking an "open" enemy fells one of theirs, while missing that chance costs no soldier.
void BattleScript::answerStance(const std::string& word) {
    if (currentEnemyStance == "attack") {
        if (word == "defend") {
            feedback(true);
        } else {
            attackInter(false);
            feedback(false);
        }
    } else if (currentEnemyStance == "open") {
        if (word == "attack") {
            attackInter(true);
            feedback(true);
        } else {
            feedback(false);
        }
    }
    ui().hide(responseGroup);
    ui().hide(stancePicture);
    timeRemaining = 0;
}

// Fells one soldier in the first column where the fronts face each other, then closes the ranks at
// once instead of waiting for the next turn. With no facing pair nobody falls.
void BattleScript::attackInter(bool pAttack) {
    if (battleHasEnded) return;
    int32_t half = gridDepth / 2;
    for (int32_t x = 0; x < gridWidth; ++x) {
        uint8_t a = tile(x, half - 1), b = tile(x, half);
        bool facing = (a == playerTile && b == enemyTile) || (a == enemyTile && b == playerTile);
        if (!facing) continue;
        if (pAttack) {
            setTile(x, enemyFrontRow(), fallenTile);
            --eArmySize;
            --eMorale;
        } else {
            setTile(x, playerFrontRow(), fallenTile);
            --pArmySize;
            --pMorale;
        }
        break;
    }
    moveSoldiers();
    updateSizeUI();
    if (decide()) endBattle();
}

// ---------------------------------------------------------------- the end

void BattleScript::endBattle() {
    if (battleHasEnded) return;
    battleHasEnded = true;
    battleEndTime = 1;
    fleeMovement(!playerWon);
    ui().hide(responseGroup);
    ui().hide(stancePicture);
    ui().hide(feedbackPanel);
    timeRemaining = 0;
    battleInfoPanel(false);
}

// Sends the losing side's living soldiers off the field, spread sideways at random. A soldier's
// half of the grid tells its side.
void BattleScript::fleeMovement(bool player) {
    int32_t half = gridDepth / 2;
    uint8_t losing = player ? playerTile : enemyTile;
    for (const Soldier& s : soldiers)
        if (!s.dead) setAnim(s, "attacking", false);
    // Collect first: moving changes the tiles the soldiers are found by.
    std::vector<std::pair<int32_t, int32_t>> runners;
    for (const Soldier& s : soldiers) {
        if (s.dead) continue;
        bool south = s.locZ < half;
        uint8_t sideHere = south ? southSide : northSide;
        if (sideHere == losing) runners.push_back({s.locX, s.locZ});
    }
    for (auto [x, z] : runners) {
        bool south = z < half;
        int idx = findSoldier(-1, x, z);
        if (idx < 0) continue;
        int32_t nx = x + engine().random.range(-100, 99);
        // A goal 1000 rows away lies outside the grid, so a soldier already sent off cannot be
        // found again at another runner's tile.
        moveSoldier(x, z, nx, south ? -1000 : 1000, losing, false);
        if (eng::SceneNode* n = scene().get(soldiers[idx].g)) n->rot.y += 180;
    }
}

void BattleScript::stopAllAnim() {
    for (const Soldier& s : soldiers) {
        if (s.dead) continue;
        setAnim(s, "attacking", false);
        setAnim(s, "marching", false);
    }
}

// True means the player gives up and loses; false means the enemy runs and the player wins.
void BattleScript::flee(bool playerAction) {
    if (!inBattle || battleHasEnded) return;
    playerWon = !playerAction;
    endBattle();
}

void BattleScript::startReturnFromBattle() {
    if (!inBattle) return;
    battleHasStarted = false;
    returnFromBattle();
}

void BattleScript::returnFromBattle() {
    if (!inBattle) return;
    if (routineId_) engine().scheduler.stop(routineId_);
    routineId_ = 0;
    // Cleared early, so a second call returns at the top and the losses are not applied twice.
    inBattle = false;
    removeSoldierModels();
    ConflictData* cd = WorldScript::r ? &WorldScript::r->conflictData : nullptr;

    if (playerAttacks) {
        startFade();
        // After an attack the army is due back two months later; after a defence it is already
        // home, so returnMonth becomes -1.
        if (cd) cd->returnMonth = TimeScript::r->totalMonths + 2;
    } else {
        ui().hide(battlePanel);
        ui().hide(battleHud);
        showSoldierLayer(false);
        UIScript::r->showCityInterface(true);
        CameraScript::r->moveBack();
        if (cd) cd->returnMonth = -1;
        // The change is negative or zero: 30 soldiers at the start and 22 at the end give -8.
        InventoryScript::r->changeCurrentArmySize(pArmySize - pOrigArmySize, true, true);
    }
    if (WorldScript::r) WorldScript::r->changeMilStr(enemyCityNr, playerWon ? -3 : -2);
    // The result is written before handleBattleOutcome runs, so the losses and the winner are in
    // place by then.
    if (cd) {
        cd->playerLosses = pOrigArmySize - pArmySize;
        cd->enemyLosses = eOrigArmySize - eArmySize;
        cd->battleMonth = -1;
        cd->playerWon = playerWon;
    }
    TimeScript::r->returnPausePlay();
    if (WorldScript::r) WorldScript::r->handleBattleOutcome();
    SoundScript::r->endBattle();
    // Queued last, after the outcome has been handled and the armies updated.
    GlobalScript::r->queueSave(0);
}
