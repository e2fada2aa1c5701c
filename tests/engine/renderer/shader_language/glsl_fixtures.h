#pragma once

// The shader-language fixtures and their golden GLSL, shared by the text tests and the tests that
// compile the goldens with Mesa.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

inline const std::vector<std::string> &GlslFixtures() {
	static const std::vector<std::string> names = {"empty",        "triangle", "varying",
	                                               "placeholders", "targets",  "textures"};
	return names;
}

// The folder of the fixtures, from the test's data folder (relative names a sibling test folder).
inline std::string GlslFixtureFolder(const char *relative = "") {
	const char *data = std::getenv("MORVANE_TEST_DATA");
	return std::string(data ? data : ".") + relative + "/glsl/";
}

inline std::string ReadTextFile(const std::string &path) {
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return "<missing " + path + ">";
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

// "triangle.1.vert": fixture, profile, stage.
inline std::string GoldenPath(const std::string &fixture, int profile, int stage, const char *relative = "") {
	return GlslFixtureFolder(relative) + fixture + "." + std::to_string(profile) + (stage == 0 ? ".vert" : ".frag");
}

} // namespace vx::test
