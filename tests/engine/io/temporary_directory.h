#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh directory under the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
public:
	TemporaryDirectory() {
		std::string pattern = (std::filesystem::temp_directory_path() / "morvane-io-XXXXXX").string();
		if (mkdtemp(pattern.data()))
			path = pattern;
	}
	~TemporaryDirectory() {
		if (!path.empty()) {
			std::error_code ignored;
			std::filesystem::remove_all(path, ignored);
		}
	}
	TemporaryDirectory(const TemporaryDirectory &) = delete;
	TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

	// The directory followed by "/" and the name.
	std::string operator/(const std::string &name) const { return path + "/" + name; }

	std::string path; // empty when the directory could not be made
};

inline void WriteHostFile(const std::string &path, const std::string &content) {
	std::ofstream(path, std::ios::binary) << content;
}

// Empty when the file cannot be read.
inline std::string ReadHostFile(const std::string &path) {
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
