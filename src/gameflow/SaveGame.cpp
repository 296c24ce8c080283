// Save games: writing the running city to its file, reading a file back into the managers,
// and the stored preferences that point at the files.
#include <algorithm>
#include <map>
#include <set>

#include "campaigns/CampaignMaker.h"
#include "construction/ConstructionScript.h"
#include "engine/Engine.h"
#include "engine/FileWriter.h"
#include "engine/Log.h"
#include "gameflow/GlobalScript.h"
#include "gameflow/SaveData.h"
#include "gameflow/SaveValidation.h"
#include "gameflow/TimeScript.h"
#include "ledger/InventoryScript.h"
#include "presentation/Texts.h"
#include "presentation/UIScript.h"
#include "world/WorldScript.h"

namespace {

eng::Files& files() { return eng::Engine::r->files; }
eng::Prefs& prefs() { return eng::Engine::r->prefs; }

// Every city and campaign name of the catalogue: the only names a save file may carry.
struct CatalogueNames {
    std::set<std::string> cities;
    std::set<std::string> campaigns;
};

const CatalogueNames& catalogueNames() {
    static CatalogueNames names;
    if (!names.cities.empty() || !CampaignMaker::r) return names;
    CampaignMaker& m = *CampaignMaker::r;
    Campaign (CampaignMaker::*builders[])() = {
        &CampaignMaker::neapolis,        &CampaignMaker::athens,         &CampaignMaker::sparta,
        &CampaignMaker::corinth,         &CampaignMaker::naxos,          &CampaignMaker::miletos,
        &CampaignMaker::neapolisSandbox, &CampaignMaker::athensSandbox,  &CampaignMaker::histiaiaSandbox,
        &CampaignMaker::spartaSandbox,   &CampaignMaker::corinthSandbox, &CampaignMaker::anaktorionSandbox,
        &CampaignMaker::naxosSandbox,    &CampaignMaker::miletosSandbox, &CampaignMaker::abydosSandbox,
    };
    for (auto b : builders) {
        Campaign c = (m.*b)();
        if (!c.campName.empty()) names.campaigns.insert(c.campName);
        for (auto& e : c.episodes)
            if (!e.cityName.empty()) names.cities.insert(e.cityName);
    }
    return names;
}

std::string versionText(int32_t version) { return std::to_string(version); }

// "<city>_<version>.sav", relative to the data folder.
std::string saveName(const std::string& city, int32_t version) {
    return city + "_" + versionText(version) + ".sav";
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name that names a save: "<known city>_<0|1>.sav".
bool isSaveName(const std::string& name) {
    const std::string tail0 = "_0.sav", tail1 = "_1.sav";
    if (name.size() <= tail0.size()) return false;
    std::string tail = name.substr(name.size() - tail0.size());
    if (tail != tail0 && tail != tail1) return false;
    return GlobalScript::isCatalogueCity(name.substr(0, name.size() - tail0.size()));
}

// The city of a save name "<city>_<0|1>.sav".
std::string cityOfSave(const std::string& rel) {
    return rel.substr(0, rel.size() - std::string("_0.sav").size());
}

// The first free "<name>.damaged-<n>".
std::string damagedName(const std::string& rel) {
    for (int n = 1;; ++n) {
        std::string d = rel + ".damaged-" + std::to_string(n);
        if (!files().occupied(d)) return d;
    }
}

// Reads and checks a save; its bytes are kept in `bytes` for a restore.
bool readSave(const std::string& rel, const std::string& city, SaveData& d, std::string& why,
              std::string* bytes = nullptr) {
    // Refused by its size or kind (a folder, a pipe, a link to nothing) before it is read.
    auto got = files().readLimited(rel, saves::maxFileBytes, &why);
    if (!got) return false;
    if (!saves::decode(*got, d, &why)) return false;
    // Buildings are checked against the saved city's own grid: the city on screen may be a
    // smaller one (a campaign returning from its colony).
    int32_t grid = ConstructionScript::mapGridSize(city);
    if (grid <= 0) grid = ConstructionScript::r ? ConstructionScript::r->gridSize : 100;
    if (!saves::validate(d, grid, &why) || !saves::obeysRules(d, city, grid, &why)) return false;
    if (bytes) *bytes = std::move(*got);
    return true;
}

// Puts the backup just loaded back in the save's place, so the next start finds the save
// itself and the pair is whole again.
void rewriteFromBackup(const std::string& rel, const std::string& bytes) {
    std::string why;
    if (files().writeAtomic(rel, bytes, &why))
        eng::log("Rewrote " + rel + " from its backup");
    else if (GlobalScript::r)
        GlobalScript::r->tellSaveFailed("the restored save could not be written back (" + why + ")");
}

// Reads a save, or its backup when the save is missing or unreadable. A file that exists
// but cannot be read is set aside, never deleted, and the player is told.
bool readWithBackup(const std::string& rel, const std::string& city, SaveData& d) {
    const std::string bak = rel + ".bak";
    std::string why;
    // Whatever is in the save's place counts: a folder or a dangling link is a damaged save.
    bool mainExists = files().occupied(rel);
    if (mainExists) {
        if (readSave(rel, city, d, why)) return true;
        std::string aside = damagedName(rel);
        files().rename(rel, aside);
        eng::log("Save file " + rel + " is unreadable (" + why + "); set aside as " + aside);
    } else if (files().exists(rel + ".new") && readSave(rel + ".new", city, d, why)) {
        // A save interrupted between its two renames: the new file is complete, put it in place.
        files().rename(rel + ".new", rel);
        eng::log("Completed the interrupted save " + rel);
        return true;
    }
    if (!files().occupied(bak)) {
        if (mainExists && UIScript::r)
            UIScript::r->message(txt::flowSaveDamaged, txt::fmt<txt::flowSaveCouldNot>(city), 2, "");
        return false;
    }
    std::string whyBak, bakBytes;
    if (readSave(bak, city, d, whyBak, &bakBytes)) {
        eng::log("Loaded the backup " + bak);
        rewriteFromBackup(rel, bakBytes);
        if (UIScript::r)
            UIScript::r->message(txt::flowSaveRestored,
                                 mainExists ? txt::fmt<txt::flowSaveReadPreviousLoaded>(city)
                                            : txt::fmt<txt::flowSaveMissingPreviousLoaded>(city),
                                 1, "");
        return true;
    }
    std::string aside = damagedName(bak);
    files().rename(bak, aside);
    eng::log("Backup " + bak + " is unreadable too (" + whyBak + "); set aside as " + aside);
    if (UIScript::r)
        UIScript::r->message(txt::flowSaveDamaged, txt::fmt<txt::flowSaveItsBackup>(city), 2, "");
    return false;
}

void setPrefIfChanged(const std::string& key, const std::string& value) {
    if (prefs().hasKey(key) && prefs().getString(key) == value) return;
    prefs().setString(key, value);
}

}  // namespace

void GlobalScript::tellSaveFailed(const std::string& why) {
    // Once until a save succeeds again: a full disk would otherwise bury every other message.
    if (!saveFailureShown && UIScript::r)
        UIScript::r->message(txt::flowSavingFailed, txt::fmt<txt::flowGameCouldNot>(why), 2, "");
    saveFailureShown = true;
}

bool GlobalScript::isCatalogueCity(const std::string& city) {
    return catalogueNames().cities.count(city) > 0;
}
bool GlobalScript::isCatalogueCampaign(const std::string& camp) {
    return catalogueNames().campaigns.count(camp) > 0;
}

std::string GlobalScript::saveFilePath(const std::string& city, int32_t version) const {
    return files().path(saveName(city, version));
}

std::string GlobalScript::savePathFromPref(const std::string& key) const {
    if (!prefs().hasKey(key)) return "";
    std::string name = baseName(prefs().getString(key));
    if (!isSaveName(name)) return "";
    return files().path(name);
}

std::vector<std::string> GlobalScript::savesNewestFirst() const {
    std::set<std::string> saves;
    std::map<std::string, int64_t> lastWrite;  // city -> last write of any of its files
    for (const std::string& name : files().list("")) {
        std::string rel = name;
        for (const char* tail : {".bak", ".new"})
            if (rel.ends_with(tail)) rel.resize(rel.size() - std::string(tail).size());
        if (!isSaveName(rel)) continue;
        saves.insert(rel);
        int64_t& t = lastWrite[cityOfSave(rel)];
        t = std::max(t, files().modifiedTime(name));
    }
    std::vector<std::string> out(saves.begin(), saves.end());
    // The city played most recently first; of one city the running save before the episode's
    // snapshot, which can only be older in play.
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
        const int64_t ta = lastWrite[cityOfSave(a)], tb = lastWrite[cityOfSave(b)];
        if (ta != tb) return ta > tb;
        return a < b;
    });
    return out;
}

bool GlobalScript::resumeNewestSave(const std::string& tried) {
    for (const std::string& rel : savesNewestFirst()) {
        if (files().path(rel) == tried) continue;
        if (!load(files().path(rel), true)) continue;
        eng::log("start-up: resumed the newest save " + rel);
        if (UIScript::r)
            UIScript::r->message(txt::flowGameResumed,
                                 txt::fmt<txt::flowGamePlayedLast>(currentEpisode().cityName), 1, "");
        return true;
    }
    return false;
}

void GlobalScript::tellIfSettingsReset() {
    const std::string& kept = prefs().setAsideAs();
    if (kept.empty() || !UIScript::r) return;
    UIScript::r->message(txt::flowSettingsReset, txt::fmt<txt::flowSettingsWereReset>(kept), 1, "");
}

SaveData GlobalScript::makeSaveData(bool lists) const {
    SaveData d;
    if (TimeScript::r) d.totalDays = TimeScript::r->totalDays;
    if (ConstructionScript::r) {
        const ConstructionScript& c = *ConstructionScript::r;
        if (lists) {
            d.placedLbs = c.placedLbs;
            d.workerPrioList = c.workerPrioList;
            d.currentFireSpots = c.currentFireSpots;
            d.earthQuakeBlds = c.earthQuakeBlds;
        }
        d.hiredAdvisors.assign(c.hiredAdvisors.begin(), c.hiredAdvisors.end());
        d.choosenGod = c.choosenGod;
        d.lastDisasterTime = c.lastDisasterTime;
        d.fireStrength = c.fireStrength;
        d.lastFestival = c.lastFestival;
        d.festivalHappiness = c.festivalHappiness;
        d.lastExtraTax = c.lastExtraTax;
        d.hasBuiltWarehouse = c.hasBuiltWarehouse;
    } else {
        d.hiredAdvisors.assign(3, 99);
    }
    if (WorldScript::r) {
        d.conflictData = WorldScript::r->conflictData;
        d.waitingInterractions.assign(WorldScript::r->waitingInterractions.begin(),
                                      WorldScript::r->waitingInterractions.end());
        d.lastAiAttack = WorldScript::r->lastAiAttack;
    }
    if (InventoryScript::r) d.items = InventoryScript::r->items;
    if (lists) d.campaign = currentCampaign;
    d.freeMode = freeMode;
    return d;
}

namespace {

// Puts a save on disk: the new file whole beside the old one, the old one kept as the backup,
// the new one renamed into place, the folder flushed. The new file is complete on disk before
// the old one moves aside, so a crash at any point leaves a loadable save or backup. Runs on
// the writer thread: it touches files only.
bool writeSaveFile(eng::Files& f, const std::string& rel, const std::string& bytes, std::string& why) {
    const std::string fresh = rel + ".new", bak = rel + ".bak";
    bool ok = f.writeAtomic(fresh, bytes, &why);
    if (ok && f.exists(rel) && !f.rename(rel, bak)) {
        ok = false;
        why = "the previous save could not be kept";
    }
    if (ok && !f.rename(fresh, rel)) {
        ok = false;
        why = "the new save could not be put in place";
        f.rename(bak, rel);
    }
    if (ok && !f.syncFolderOf(rel, &why)) ok = false;
    if (!ok) f.remove(fresh);
    return ok;
}

}  // namespace

// The running city's bytes. The big lists are lent to the record for the encoding and given
// back, not copied: thousands of shared records copied and released would cost more than
// the encoding itself.
void GlobalScript::encodeCurrent(std::string& out) {
    SaveData d = makeSaveData(false);
    ConstructionScript* c = ConstructionScript::r;
    auto lend = [&] {
        std::swap(d.campaign, currentCampaign);
        if (!c) return;
        std::swap(d.placedLbs, c->placedLbs);
        std::swap(d.workerPrioList, c->workerPrioList);
        std::swap(d.currentFireSpots, c->currentFireSpots);
        std::swap(d.earthQuakeBlds, c->earthQuakeBlds);
    };
    lend();
    saves::encodeTo(out, d);
    lend();  // and back
}

bool GlobalScript::save(int32_t version) {
    const uint64_t ticket = queueSave(version);
    if (ticket == 0) return false;
    eng::Engine::r->writer.wait(ticket);
    return deliverSaves(ticket);
}

uint64_t GlobalScript::queueSave(int32_t version) {
    const std::string city = currentEpisode().cityName;
    if (version != 0 && version != 1) {
        eng::log("save: unknown version " + std::to_string(version));
        tellSaveFailed("there is no save slot " + std::to_string(version));
        return 0;
    }
    if (!isCatalogueCity(city)) {
        eng::log("save: '" + city + "' is not a city of the catalogue; nothing written");
        tellSaveFailed("the city on screen is none the game knows");
        return 0;
    }
    std::string bytes = eng::Engine::r->writer.takeBuffer();
    encodeCurrent(bytes);
    const std::string rel = saveName(city, version);
    eng::Files& f = files();
    const uint64_t ticket = eng::Engine::r->writer.submit(
        rel, std::move(bytes),
        [&f, rel](const std::string& b, std::string& why) { return writeSaveFile(f, rel, b, why); });
    queuedSaves_[ticket] = {rel, city, version, currentCampaign.campName};
    return ticket;
}

bool GlobalScript::deliverSaves(uint64_t ticket) {
    bool result = false;
    for (const eng::FileWriter::Result& r : eng::Engine::r->writer.takeResults()) {
        auto it = queuedSaves_.find(r.ticket);
        if (it == queuedSaves_.end()) continue;
        const QueuedSave q = it->second;
        // Older saves of the same file that were dropped for this one are settled with it.
        for (auto k = queuedSaves_.begin(); k != queuedSaves_.end() && k->first <= r.ticket;)
            k = k->second.rel == q.rel ? queuedSaves_.erase(k) : std::next(k);
        if (r.ticket == ticket) result = r.ok;
        tellSaveResult(q, r.ok, r.why);
    }
    return result;
}

void GlobalScript::settleSaves() {
    if (!eng::Engine::r) return;
    eng::Engine::r->writer.waitIdle();
    deliverSaves(0);
}

void GlobalScript::tellSaveResult(const QueuedSave& q, bool ok, const std::string& why) {
    if (!ok) {
        eng::log("Could not write save data for '" + q.city + "' in " + files().dataDir() + " (version " +
                 versionText(q.version) + "): " + why);
        tellSaveFailed(why);
        return;
    }
    saveFailureShown = false;
    const std::string full = files().path(q.rel);
    setPrefIfChanged("recentSave", full);
    if (isCatalogueCampaign(q.campName)) setPrefIfChanged(q.campName, full);
    setPrefIfChanged(q.city, full);
    eng::log("Wrote save data for '" + q.city + "' successfully in " + files().dataDir() + " (version " +
             versionText(q.version) + ")");
}

bool GlobalScript::readSaveFile(const std::string& fileName, bool startup, SaveData& d) {
    settleSaves();  // a save still on its way to disk is part of the file
    const std::string rel = baseName(fileName);
    if (!isSaveName(rel)) {
        eng::log("CAN'T FIND FILE: " + fileName + " (not a save of a known city)");
        return false;
    }
    if (!files().occupied(rel) && !files().occupied(rel + ".bak") && !files().exists(rel + ".new")) {
        eng::log("CAN'T FIND FILE: " + fileName);
        return false;
    }
    const std::string city = cityOfSave(rel);
    if (!readWithBackup(rel, city, d)) return false;
    if (!startup) {
        // The running campaign stays; the file's city numbers must fit its world.
        const size_t n = currentCampaign.cities.size();
        auto fits = [&](int c) { return c == 99 || size_t(c) < n; };
        bool ok = fits(d.conflictData.enemyCity);
        for (auto& w : d.waitingInterractions) ok = ok && size_t(w.city) < n;
        for (auto& lb : d.placedLbs) ok = ok && fits(lb->tradeCity);
        if (!ok) {
            eng::log("Save file " + rel + " names cities this campaign does not have; not loaded");
            return false;
        }
    }
    return true;
}

bool GlobalScript::load(const std::string& fileName, bool startup, bool returnCity) {
    SaveData d;
    if (!readSaveFile(fileName, startup, d)) return false;
    // Loaded into a running game, the saved roads and zones would stack on the current ones.
    // (At start-up the episode opens the city's terrain itself.)
    if (!startup) openEmptyCity(cityOfSave(baseName(fileName)));
    applySaveData(std::move(d), startup, returnCity);
    eng::log("Loaded '" + fileName + "' successfully");
    return true;
}

void GlobalScript::applySaveData(SaveData d, bool startup, bool returnCity) {
    if (!returnCity && TimeScript::r) TimeScript::r->loadTime(d.totalDays);
    if (WorldScript::r) {
        WorldScript& w = *WorldScript::r;
        w.waitingInterractions.assign(d.waitingInterractions.begin(), d.waitingInterractions.end());
        w.conflictData = d.conflictData;
        w.lastAiAttack = d.lastAiAttack;
        // An announcement of the conflict just replaced would wait for an answer forever; a
        // battle the file has pending is announced again when its month comes. Start-up
        // loads set the clock themselves; a load into a running game gives back the pause.
        if (w.dropStaleConflictPanels() && !startup && TimeScript::r && TimeScript::r->forced)
            TimeScript::r->returnPausePlay();
    }
    if (InventoryScript::r) {
        InventoryScript::r->items = d.items;
        InventoryScript::r->updateAllValueUIs();
    }
    if (startup) {
        currentCampaign = std::move(d.campaign);
        freeMode = d.freeMode;
        applyEpisode(true);
    }
    if (ConstructionScript::r) {
        ConstructionScript& c = *ConstructionScript::r;
        for (size_t i = 0; i < c.hiredAdvisors.size(); ++i)
            c.hiredAdvisors[i] = i < d.hiredAdvisors.size() ? d.hiredAdvisors[i] : 99;
        c.choosenGod = d.choosenGod;
        c.lastDisasterTime = d.lastDisasterTime;
        c.currentFireSpots = std::move(d.currentFireSpots);
        c.fireStrength = d.fireStrength;
        c.earthQuakeBlds = std::move(d.earthQuakeBlds);
        c.lastFestival = d.lastFestival;
        c.festivalHappiness = d.festivalHappiness;
        c.lastExtraTax = d.lastExtraTax;
        c.hasBuiltWarehouse = d.hasBuiltWarehouse;
        c.insertWorkerPrio(d.workerPrioList);
        c.insertBlds(d.placedLbs);
        c.loadFire();
        c.loadGodAndAdvisorEffects();
    }
    if (InventoryScript::r) InventoryScript::r->updateAllValueUIs();
}

void GlobalScript::removeSaveFile(const std::string& city, int32_t version) {
    if (!isCatalogueCity(city) || (version != 0 && version != 1)) {
        eng::log("removeSaveFile: no save of '" + city + "' version " + std::to_string(version));
        return;
    }
    settleSaves();
    const std::string rel = saveName(city, version);
    if (files().exists(rel)) files().remove(rel);
    if (files().exists(rel + ".bak")) files().remove(rel + ".bak");
}

#ifdef OIKIST_DEV
void GlobalScript::removeSaveCampFiles() {
    for (const char* city : {"Athens", "Neapolis", "Histiaia"})
        for (int v = 0; v <= 1; ++v) removeSaveFile(city, v);
}

void GlobalScript::changeRecentSave() { prefs().setString("recentSave", files().path("Abydos_0.sav")); }

void GlobalScript::deleteAllProgressFiles() {
    prefs().deleteAll();
    for (const std::string& name : files().list("")) {
        bool save = name.size() > 4 && name.compare(name.size() - 4, 4, ".sav") == 0;
        bool bak = name.size() > 8 && name.compare(name.size() - 8, 8, ".sav.bak") == 0;
        if (save || bak) files().remove(name);
    }
}
#endif

void GlobalScript::registerSaveConsole(eng::Registry& reg) {
    const eng::Param version = eng::named("version").within(0, 1);
    reg.bind("GlobalScript.save", &GlobalScript::save, {version});
    reg.bind("GlobalScript.load", &GlobalScript::load, {{}, eng::orElse(true), eng::orElse(false)});
    reg.bind("GlobalScript.removeSaveFile", &GlobalScript::removeSaveFile, {{}, version});
#ifdef OIKIST_DEV
    reg.bind("GlobalScript.removeSaveCampFiles", &GlobalScript::removeSaveCampFiles);
    reg.bind("GlobalScript.changeRecentSave", &GlobalScript::changeRecentSave);
    reg.bind("GlobalScript.deleteAllProgressFiles", &GlobalScript::deleteAllProgressFiles);
#endif
}
