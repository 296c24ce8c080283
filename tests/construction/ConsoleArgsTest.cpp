// The console's own argument kinds, as the bound operations read them: a building by its id or
// by a tile it covers, a building kind by number or name, a city of the world by its number.
#include "ConstructionFixture.h"
#include "construction/BldType.h"

namespace {

struct ArgCase {
    const char* line;
    const char* printed;  // the line the console prints for it
};

class ConsoleArgs : public ConstructionFixture {};

TEST_F(ConsoleArgs, BuildingsKindsAndCitiesAsConsoleArguments) {
    ASSERT_EQ(place(BldType::shack, 1, 1).find("infoBox"), std::string::npos);
    ASSERT_EQ(c.placedLbs.size(), 1u);
    const auto shack = c.placedLbs[0];
    const std::string kinds = std::to_string(ConstructionScript::nrOfTemplates - 1);
    const ArgCase cases[] = {
        // A building by its id, or by any tile it covers.
        {"call ConstructionScript.selectLb \"1 1\"",
         R"({"call":"ConstructionScript.selectLb","result":"1 1"})"},
        {"call ConstructionScript.selectLb 2 2", R"({"call":"ConstructionScript.selectLb","result":"1 1"})"},
        {"call ConstructionScript.selectLb \"9 9\"", R"({"error":"no building with id '9 9'"})"},
        {"call ConstructionScript.selectLb 9 9", R"({"error":"no building at 9 9"})"},
        {"call ConstructionScript.selectLb 1", R"({"error":"missing argument 2"})"},
        {"call ConstructionScript.selectLb 1 1 1", R"({"error":"takes 2 arguments, not 3"})"},
        // The parameter after a building named by its tile is the argument after the two numbers.
        {"call ConstructionScript.checkAccess 1 1 \"market\"",
         R"({"call":"ConstructionScript.checkAccess","result":false})"},
        {"call ConstructionScript.changeAccess 1 1 2", R"({"error":"amount must be within -1..1"})"},
        {"call ConstructionScript.insertWorkerPrio \"1 1\" \"9 9\"",
         R"({"error":"no building with id '9 9'"})"},
        // A kind by its number or its name, in any case.
        {"call ConstructionScript.selectBld \"fishery\"",
         R"({"call":"ConstructionScript.selectBld","result":null})"},
        {"call ConstructionScript.selectBld \"Nowhere\"", R"({"error":"unknown building type Nowhere"})"},
        {"call ConstructionScript.selectBld 99", nullptr},
        // A city by its number: within 0..255, and one the world has.
        {"call WorldScript.checkRebellion 300", R"({"error":"city must be within 0..255"})"},
        {"call WorldScript.checkRebellion 250", R"({"error":"no such city"})"},
    };
    for (const ArgCase& ac : cases) {
        SCOPED_TRACE(ac.line);
        const std::string out = g.run(std::string(ac.line) + "\n");
        const std::string printed =
            ac.printed ? ac.printed : R"({"error":"type must be within 0..)" + kinds + R"("})";
        EXPECT_NE(out.find(printed + "\n"), std::string::npos) << out;
    }
    EXPECT_EQ(c.currentLb, shack);
    EXPECT_EQ(c.selectedBld, BldType::fishery) << "chosen by name";
}

}  // namespace
