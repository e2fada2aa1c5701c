#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Captures what the process writes to a standard stream (stdout or stderr) while it lives.
class StreamCapture {
public:
	explicit StreamCapture(FILE *stream) : stream(stream) {
		fflush(stream);
		file = tmpfile();
		saved = dup(fileno(stream));
		dup2(fileno(file), fileno(stream));
	}
	~StreamCapture() { Stop(); }
	StreamCapture(const StreamCapture &) = delete;
	StreamCapture &operator=(const StreamCapture &) = delete;

	// Restores the stream and answers everything written meanwhile.
	std::string Stop() {
		if (file) {
			fflush(stream);
			dup2(saved, fileno(stream));
			close(saved);
			rewind(file);
			char buffer[4096];
			for (size_t n; (n = fread(buffer, 1, sizeof(buffer), file)) > 0;)
				text.append(buffer, n);
			fclose(file);
			file = nullptr;
		}
		return text;
	}

private:
	FILE *stream;
	FILE *file = nullptr;
	int saved = -1;
	std::string text;
};
