#include "host/app.h"
#include "host/core.h"

// Starts the engine core, runs the command line, shuts the core down whatever the result and
// answers the run's exit code.
int main(int argc, char **argv, char **) {
	vx::core::Init(argc > 0 ? argv[0] : "");
	int code;
	{
		vx::vector<vx::string> arguments;
		for (int i = 0; i < argc; ++i)
			arguments.push_back(vx::string(argv[i]));
		code = vx::app::RunCommandLine(arguments);
	}
	vx::core::Shutdown();
	return code;
}
