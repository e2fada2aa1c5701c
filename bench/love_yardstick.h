#pragma once

// LÖVE (Debian's `love` package) as a benchmark's yardstick: a small game of the benchmark's own,
// written to a folder of its own, run headless on SDL's offscreen driver as a child process that
// reads one request a line on its standard input and answers one line on its standard output.
// Absent where `love` is not installed: the benchmark then says so and goes without it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

class LoveYardstick {
public:
	// Starts love on a game of main.lua and conf.lua as given; Running() says whether it did.
	LoveYardstick(const std::string &main_lua, const std::string &conf_lua) {
		const std::string program = FindLove();
		if (program.empty()) {
			why = "love is not installed: LÖVE not measured";
			return;
		}
		char pattern[] = "/tmp/love_yardstick_XXXXXX";
		const char *made = mkdtemp(pattern);
		if (!made) {
			why = "no folder for the game";
			return;
		}
		folder = made;
		std::ofstream(folder + "/main.lua") << main_lua;
		std::ofstream(folder + "/conf.lua") << conf_lua;
		int to_child[2], from_child[2];
		if (pipe(to_child) || pipe(from_child)) {
			why = "no pipes";
			return;
		}
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
		posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
		for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
			posix_spawn_file_actions_addclose(&actions, fd);
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		const char *argv[] = {program.c_str(), folder.c_str(), nullptr};
		const int failed =
		    posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char *const *>(argv), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(to_child[0]);
		close(from_child[1]);
		if (failed) {
			close(to_child[1]);
			close(from_child[0]);
			child = 0;
			why = "love did not start";
			return;
		}
		// A game that dies leaves the benchmark a broken pipe to report, not a signal.
		signal(SIGPIPE, SIG_IGN);
		requests = fdopen(to_child[1], "w");
		answers = fdopen(from_child[0], "r");
	}
	~LoveYardstick() {
		if (requests)
			std::fclose(requests);
		if (answers)
			std::fclose(answers);
		if (child)
			waitpid(child, nullptr, 0);
		if (!folder.empty()) {
			std::remove((folder + "/main.lua").c_str());
			std::remove((folder + "/conf.lua").c_str());
			rmdir(folder.c_str());
		}
	}
	LoveYardstick(const LoveYardstick &) = delete;
	LoveYardstick &operator=(const LoveYardstick &) = delete;

	bool Running() const { return requests && answers; }
	// Why LÖVE is not measured.
	const std::string &Why() const { return why; }

	// Sends one request line and returns the answer's line; empty when the game has gone.
	std::string Ask(const std::string &request) {
		if (!Running() || std::fputs((request + "\n").c_str(), requests) < 0 || std::fflush(requests))
			return {};
		char line[256];
		if (!std::fgets(line, sizeof line, answers))
			return {};
		return line;
	}

private:
	static std::string FindLove() {
		const char *path = std::getenv("PATH");
		std::string paths = path ? path : "/usr/bin";
		size_t start = 0;
		while (start <= paths.size()) {
			const size_t end = paths.find(':', start);
			const std::string candidate =
			    paths.substr(start, end == std::string::npos ? std::string::npos : end - start) + "/love";
			if (access(candidate.c_str(), X_OK) == 0)
				return candidate;
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
		return {};
	}

	std::string folder, why;
	pid_t child = 0;
	FILE *requests = nullptr, *answers = nullptr;
};

} // namespace bench
