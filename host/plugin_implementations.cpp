/*
 * Connects registered plug-ins to the engine lists that use their objects, choosing the list by
 * interface name. Registration asks the plug-in for an object, gives it to the list and notes the
 * pointer in the plug-in's implementation field. Dropping reads that field to find the object
 * again, so a null there means there is nothing to withdraw. Dropping has to happen before the
 * library closes, because the object's code lives there.
 */
#include "host/plugin_implementations.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/mixer/audio_io.h"
#include "engine/picture/picture_io.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "host/plugin_implementation_repository.h"
#include "host/plugin_manager.h"

#include <cstring>

namespace vx::core {
namespace {

// Kept until the process ends: plug-ins still loaded at exit are unloaded by the manager's
// destructor, which must find it alive.
PluginImplementationRepository<IFrameRenderer> &FrameRenderers() {
	static auto *const repository = new PluginImplementationRepository<IFrameRenderer>;
	return *repository;
}

bool Is(const Plugin &plugin, const char *interface_name) {
	return std::strcmp(plugin.GetInterfaceName(), interface_name) == 0;
}

void *MakeInstance(const Plugin &plugin) {
	return plugin.description.instance ? plugin.description.instance() : nullptr;
}

void AddAudioCodec(Plugin &plugin) {
	auto *codec = static_cast<IAudioCodec *>(MakeInstance(plugin));
	if (!codec)
		return;
	AudioIO *registry = GetAudioIO();
	if (!registry) {
		// No list will own the codec, so it is deleted here while its library is still open.
		delete codec;
		return;
	}
	registry->codecs.push_back(codec); // the registry owns it
	plugin.implementation = codec;
}

void AddPictureCodec(Plugin &plugin) {
	// Held here so that a codec no registry takes is released rather than lost.
	shared_ptr<IPictureCodec> codec(static_cast<IPictureCodec *>(MakeInstance(plugin)));
	PictureIO *registry = GetPictureIO();
	if (registry && registry->AddCodec(codec.get(), 0))
		plugin.implementation = codec.get();
}

void AddFrameRenderer(Plugin &plugin) {
	auto *renderer = static_cast<IFrameRenderer *>(MakeInstance(plugin));
	if (!renderer)
		return;
	// The plug-in's address is the key that Remove later matches, and name searches read through
	// it, so the Plugin must outlive its entry.
	FrameRenderers().Add(&plugin, renderer);
	plugin.implementation = renderer;
}

void SetPhysicSystemPlugin(Plugin &plugin) {
	// While a physics plug-in is set, a later one is not even asked for an object, and its
	// implementation stays null.
	if (GetPhysicSystemPlugin())
		return;
	debug(format("Physic system is: %1 v%2").arg(plugin.GetName()).arg(plugin.GetVersion()).c_str());
	SetPhysicSystemPlugin(static_cast<IPhysicSystemPlugin *>(MakeInstance(plugin)));
	plugin.implementation = GetPhysicSystemPlugin();
}

template <class V, class T> void EraseFrom(V &list, T *object) {
	for (uint32_t i = 0; i < list.size(); ++i)
		if (list[i] == object) {
			list.erase(i);
			return;
		}
}

} // namespace

bool RegisterPluginImplementation(Plugin &plugin) {
	if (Is(plugin, "IAudioCodec"))
		AddAudioCodec(plugin);
	else if (Is(plugin, "IPictureCodec"))
		AddPictureCodec(plugin);
	else if (Is(plugin, "IFrameRenderer"))
		AddFrameRenderer(plugin);
	else if (Is(plugin, "IPhysicSystemPlugin"))
		SetPhysicSystemPlugin(plugin);
	return true;
}

void DropPluginImplementation(Plugin &plugin) {
	void *object = plugin.implementation;
	if (!object)
		return;
	// Cleared before the removal, so a second call for the same plug-in returns at the check
	// above.
	plugin.implementation = nullptr;
	// The casts below restore the pointer types that were stored at registration; the lists are
	// searched by address.
	if (Is(plugin, "IAudioCodec")) {
		if (AudioIO *registry = GetAudioIO())
			EraseFrom(registry->codecs, static_cast<IAudioCodec *>(object));
	} else if (Is(plugin, "IPictureCodec")) {
		if (PictureIO *registry = GetPictureIO())
			EraseFrom(registry->codecs, static_cast<IPictureCodec *>(object));
	} else if (Is(plugin, "IFrameRenderer"))
		FrameRenderers().Remove(&plugin);
	else if (Is(plugin, "IPhysicSystemPlugin") && GetPhysicSystemPlugin() == object)
		SetPhysicSystemPlugin(nullptr);
}

IFrameRenderer *GetFrameRenderer(const char *plugin_name) { return FrameRenderers().Find(plugin_name); }

vector<string> GetAvailableFrameRenderers() { return FrameRenderers().GetPluginNames(); }

} // namespace vx::core
