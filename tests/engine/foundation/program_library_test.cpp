#include "engine/foundation/program_library.h"

#include "engine/foundation/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<log_entry> logged;
void Keep(const log_queue &entries) {
	for (const log_entry &entry : entries)
		logged.push_back(entry);
}

// No table this program knows has this size, so the XML object's table function refuses it.
struct TableOfAnotherBuild {
	char bytes[3];
};

// An engine shared object that is missing, lacks the table function or hands out a table of
// another size gives no table and logs the caller's line once, with the reason.
TEST(ProgramLibrary, ATableThatCannotBeHadLogsWhy) {
	log_system system;
	SetLogSystem(&system);
	system.signal.Connect(Keep);

	struct Case {
		const char *path;
		const char *symbol;
		const char *reason; // part of the logged details
	};
	const Case cases[] = {
	    {"morvane_libraries/no_such_object.so", "morvane_xml", "no_such_object.so"},
	    {"morvane_libraries/morvane_xml.so", "no_such_table", "the shared object is of another build"},
	    {"morvane_libraries/morvane_xml.so", "morvane_xml", "the shared object is of another build"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + c.symbol);
		logged.clear();
		EXPECT_EQ(OpenProgramLibraryTable<TableOfAnotherBuild>(c.path, c.symbol, "Failed to load the test object"),
		          nullptr);
		system.Flush();
		ASSERT_EQ(logged.size(), 1u);
		EXPECT_EQ(std::string(logged[0].message.c_str()), "Failed to load the test object");
		EXPECT_EQ(std::string(logged[0].level.c_str()), "error");
		EXPECT_NE(std::string(logged[0].details.c_str()).find(c.reason), std::string::npos)
		    << logged[0].details.c_str();
	}
	system.Shutdown();
	SetLogSystem(nullptr);
}

} // namespace
} // namespace vx
