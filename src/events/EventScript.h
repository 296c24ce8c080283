#pragma once
// Random events once a quarter, and the reminders about a god and an advisor.
#include <cstdint>

#include "engine/Registry.h"

class EventScript {
  public:
    static EventScript* r;

    EventScript();
    ~EventScript();
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    int32_t nrOfRandomEvents = 14;
    float chance = 0;
    int32_t godReminderWait = 0;
    int32_t advisoReminderWait = 0;

    void chooseRandomEvent();
    // Tries event slot k (0..13) as the quarterly draw would.
    void tryEvent(int32_t k);
    void checkReminders();

    void request();
    void gift();
    void debtHelp();
    void insult();
    void compliment();
    void theft();
    void badFinances();
    void impressedVisitors();
    void theatreContest();
    void generousDonation();
    void slums();
    void losingFace();
    void financialRelief();
    void authorityRelief();
    void tutGift();

  private:
    // Sets `chance` and draws: true when the event goes ahead.
    bool roll(float p);
};
