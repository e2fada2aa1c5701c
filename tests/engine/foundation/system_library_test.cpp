#include "engine/foundation/system_library.h"

#include "engine/foundation/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace vx {
namespace {

std::vector<log_entry> logged;
void Keep(const log_queue &entries) {
	for (const log_entry &entry : entries)
		logged.push_back(entry);
}

// A library found by soname and an entry point it defines resolves to the library's own
// definition; a missing library or entry point answers false, leaves the table alone and logs the
// caller's line with the reason.
TEST(SystemLibrary, OpensResolvesOrLogsWhy) {
	log_system system;
	SetLogSystem(&system);
	system.signal.Connect(Keep);

	struct Case {
		const char *soname;
		std::vector<const char *> names;
		bool opens;
		const char *reason; // part of the logged details
	};
	const Case cases[] = {
	    {"libm.so.6", {"cos", "sqrt"}, true, nullptr},
	    {"libm.so.6", {"cos", "no_such_entry_point"}, false, "no_such_entry_point"},
	    {"libno-such-library.so.0", {"cos"}, false, "libno-such-library.so.0"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.soname);
		logged.clear();
		std::vector<void *> addresses(c.names.size(), nullptr);
		EXPECT_EQ(OpenSystemLibrary(c.soname, "Failed to load the test library", c.names.data(), addresses.data(),
		                            c.names.size()),
		          c.opens);
		system.Flush();
		if (c.opens) {
			EXPECT_TRUE(logged.empty());
			void *own = dlopen(c.soname, RTLD_NOW | RTLD_NOLOAD);
			ASSERT_NE(own, nullptr);
			for (size_t i = 0; i < c.names.size(); ++i)
				EXPECT_EQ(addresses[i], dlsym(own, c.names[i])) << c.names[i];
			EXPECT_EQ(reinterpret_cast<double (*)(double)>(addresses[0])(0.0), 1.0);
			dlclose(own);
		} else {
			ASSERT_EQ(logged.size(), 1u);
			EXPECT_EQ(std::string(logged[0].message.c_str()), "Failed to load the test library");
			EXPECT_EQ(std::string(logged[0].level.c_str()), "error");
			EXPECT_NE(std::string(logged[0].details.c_str()).find(c.reason), std::string::npos)
			    << logged[0].details.c_str();
		}
	}
	system.Shutdown();
	SetLogSystem(nullptr);
}

} // namespace
} // namespace vx
