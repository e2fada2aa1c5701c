#include "host/app.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/path.h"
#include "engine/script/lua_environment.h"
#include "engine/script/lua_vm.h"
#include "binding/vx_module.h"

namespace vx::app {
namespace {

// require(NAME) with the name as a string value: the argument never becomes code. A chunk of its
// own gives the failure a stable traceback and an error line even when the script removed require.
bool RequireModule(script::LuaVM &vm, const string &name) {
	script::Object module = vm.CreateString(name.c_str());
	return vm.ExecuteWithArguments("require(...)", "-l", 1, &module);
}

// "-e CODE", "-l NAME" and "-i", in order, until the first other argument. Answers the index of
// that argument, or -1 when an option failed.
int RunOptions(script::LuaVM &vm, const vector<string> &arguments) {
	uint32_t index = 1;
	while (index < arguments.size()) {
		const string &option = arguments[index];
		if (option == "-e" || option == "-l") {
			if (index + 1 >= arguments.size())
				return -1;
			const string &value = arguments[index + 1];
			const bool ran = option == "-e" ? vm.Execute(value.text(), "-e") : RequireModule(vm, value);
			if (!ran)
				return -1; // also when the code called os.exit: the caller asks the machine
			index += 2;
		} else if (option == "-i") {
			warn("Interactive mode is not supported by this interpreter");
			++index;
		} else
			break;
	}
	return int(index);
}

// The script's own arguments are those after the script path, from first_script_argument on.
void SetGlobals(script::LuaVM &vm, const vector<string> &arguments, uint32_t first_script_argument, bool bootstrapped) {
	// Plain values, made without the reflected types: a script that reads no reflected value never
	// has them made.
	script::Object sys = vm.CreateTable();
	vm.Set("sys", sys);
	vm.Set("cwd", vm.CreateString(io::GetCurrentWorkingDirectory().c_str()), &sys);
	const int argc = int(arguments.size() - first_script_argument);
	vm.Set("argc", vm.CreateInteger(argc), &sys);
	script::Object argv = vm.CreateTable();
	vm.Set("argv", argv, &sys);
	for (int i = 0; i < argc; ++i)
		vm.Set(i + 1, vm.CreateString(arguments[first_script_argument + uint32_t(i)].c_str()), argv);
	vm.Set("is_bootstrapped", vm.CreateBoolean(bootstrapped));
}

string ReadScript(const string &path, bool bootstrapped) {
	if (bootstrapped) {
		io::Filesystem *filesystem = GetFilesystem();
		return filesystem ? filesystem->FileToString(path) : string();
	}
	// Named on the process command line: the host's own file, whatever is mounted.
	shared_ptr<io::CFile> host_files(new io::CFile());
	return host_files->FileToString(path);
}

int RunInMachine(script::LuaVM &vm, const vector<string> &arguments, bool bootstrapped) {
	if (!script::BindEngineModule(vm.GetState()))
		return ExitNoEngineModule;

	const int options_end = RunOptions(vm, arguments);
	if (vm.IsExitRequested())
		return vm.GetExitCode();
	if (options_end < 0)
		return ExitOptionFailed;

	const uint32_t script_index = uint32_t(options_end);
	const bool has_script = script_index < arguments.size();
	const string script_path = has_script ? arguments[script_index] : string();
	SetGlobals(vm, arguments, has_script ? script_index + 1 : arguments.size(), bootstrapped);
	if (script_path.empty())
		return ExitSuccess;

	const string text = ReadScript(script_path, bootstrapped);
	if (text.empty())
		return ExitEmptyScript;
	debug(format("Executing boot script '%1'...").arg(script_path).c_str());
	const bool ran = vm.Execute(text.c_str(), script_path.c_str());
	if (vm.IsExitRequested())
		return vm.GetExitCode();
	// A scene script's os.exit that the script's own frames did not pass on ends the run here.
	int handed = 0;
	if (script::TakeHandedExit(handed))
		return handed;
	return ran ? ExitSuccess : ExitScriptError;
}

} // namespace

int Run(const vector<string> &arguments, bool bootstrapped) {
	script::LuaVM vm("script|Master");
	if (!vm.Open())
		return ExitNoLuaState;
	// Scene scripts' os.exit ends the run by way of this machine.
	script::TakeExitsHandedOver(vm.GetState());
	const int code = RunInMachine(vm, arguments, bootstrapped);
	vm.Close();
	return code;
}

} // namespace vx::app
