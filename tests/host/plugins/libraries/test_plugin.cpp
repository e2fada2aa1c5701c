// One small plug-in, built once per case with different definitions:
//   PLUGIN_NAME, PLUGIN_INTERFACE, PLUGIN_CODEC_NAME (identifiers, default: the plug-in's name),
//   PLUGIN_API_VERSION (default 1), PLUGIN_FLAGS (default 2), PLUGIN_LOAD_RESULT (default 0),
//   PLUGIN_WITHOUT_DESCRIPTION, PLUGIN_WITHOUT_LOAD, PLUGIN_WITHOUT_UNLOAD.
// It reports what happens to it through morvane_test_plugin_event, which the test program exports.
#include "engine/mixer/audio_io.h"
#include "engine/picture/picture_io.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/rendering/frame_renderer.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "host/plugin_interface.h"

#include <cstring>

#define TEXT_OF(x) #x
#define TEXT(x) TEXT_OF(x)

#ifndef PLUGIN_CODEC_NAME
#define PLUGIN_CODEC_NAME PLUGIN_NAME
#endif
#ifndef PLUGIN_API_VERSION
#define PLUGIN_API_VERSION 1
#endif
#ifndef PLUGIN_FLAGS
#define PLUGIN_FLAGS 2
#endif
#ifndef PLUGIN_LOAD_RESULT
#define PLUGIN_LOAD_RESULT 0
#endif

extern "C" __attribute__((weak)) void morvane_test_plugin_event(const char *plugin, const char *event,
                                                                const void *data);

namespace {

const char *const name = TEXT(PLUGIN_NAME);
const char *const interface_name = TEXT(PLUGIN_INTERFACE);

void Report(const char *event, const void *data = nullptr) {
	if (morvane_test_plugin_event)
		morvane_test_plugin_event(name, event, data);
}

// Reports when the system closes the library.
struct LibraryLifetime {
	~LibraryLifetime() { Report("library freed"); }
} library_lifetime;

struct AudioCodec : vx::IAudioCodec {
	~AudioCodec() override { Report("object deleted", this); }
	const char *GetName() const override { return TEXT(PLUGIN_CODEC_NAME); }
	// Reads no file: the registry goes on to the next codec.
	vx::AudioData *Open(const char *path) override {
		Report("open", path);
		return nullptr;
	}
	const char *GetSupportedExt() const override { return "tst"; }
};

struct PictureCodec : vx::IPictureCodec {
	~PictureCodec() override { Report("object deleted", this); }
	bool Load(vx::io::Handle &, vx::IPicture &) override { return false; }
	bool Save(vx::io::Handle &, vx::IPicture &, const char *) override { return false; }
	const char *GetName() const override { return TEXT(PLUGIN_CODEC_NAME); }
};

// Clears whatever is bound to a colour of its own plug-in's (red for a name ending in 'A', green
// otherwise) and reports each frame.
struct FrameRenderer : vx::core::IFrameRenderer {
	~FrameRenderer() override { Report("object deleted", this); }
	void RenderFrame(vx::render::RenderSystem &render_system, vx::render::LightSystem *, vx::core::Node *,
	                 const vx::shared_array_list<vx::render::IRenderable *> &) override {
		++frames;
		Report("render frame", &frames);
		const bool red = name[std::strlen(name) - 1] == 'A';
		if (vx::gpu::Renderer *renderer = render_system.GetRenderer())
			renderer->Clear(vx::Color(red ? 1.f : 0.f, red ? 0.f : 1.f, 0, 1), 1, vx::gpu::Renderer::ClearAll);
	}
	int frames = 0;
};

// The plug-in keeps its physics factory itself; it makes nothing.
struct PhysicSystemPlugin : vx::core::IPhysicSystemPlugin {
	vx::core::IPhysicSystem *MakePhysicSystem() override { return nullptr; }
	vx::core::RigidBody *MakeRigidBody() override { return nullptr; }
	vx::core::BoxCollision *MakeBoxCollision() override { return nullptr; }
	vx::core::CapsuleCollision *MakeCapsuleCollision() override { return nullptr; }
	vx::core::SphereCollision *MakeSphereCollision() override { return nullptr; }
	vx::core::ConvexCollision *MakeConvexCollision() override { return nullptr; }
	vx::core::MeshCollision *MakeMeshCollision() override { return nullptr; }
	vx::core::SphericalJoint *MakeSphericalJoint() override { return nullptr; }
	vx::core::D6Joint *MakeD6Joint() override { return nullptr; }
} physic_system_plugin;

[[maybe_unused]] void *Instance() {
	void *object = nullptr;
	if (std::strcmp(interface_name, "IAudioCodec") == 0)
		object = static_cast<vx::IAudioCodec *>(new AudioCodec);
	else if (std::strcmp(interface_name, "IPictureCodec") == 0)
		object = static_cast<vx::IPictureCodec *>(new PictureCodec);
	else if (std::strcmp(interface_name, "IFrameRenderer") == 0)
		object = static_cast<vx::core::IFrameRenderer *>(new FrameRenderer);
	else if (std::strcmp(interface_name, "IPhysicSystemPlugin") == 0)
		object = static_cast<vx::core::IPhysicSystemPlugin *>(&physic_system_plugin);
	Report("instance", object);
	return object;
}

} // namespace

#ifndef PLUGIN_WITHOUT_DESCRIPTION
extern "C" vx::PluginDescription PluginGetDescription() {
	vx::PluginDescription description = {};
	description.api_version = PLUGIN_API_VERSION;
	description.name = name;
	description.version = "1.2";
	description.comment = "test";
	description.interface_name = interface_name;
	description.flags = PLUGIN_FLAGS;
	description.instance = Instance;
	return description;
}
#endif

#ifndef PLUGIN_WITHOUT_LOAD
extern "C" int32_t PluginLoad(vx::HostServiceQuery query) {
	Report("load", reinterpret_cast<const void *>(query));
	Report("log service", query("Log"));
	return PLUGIN_LOAD_RESULT;
}
#endif

#ifndef PLUGIN_WITHOUT_UNLOAD
extern "C" void PluginUnload() { Report("unload"); }
#endif
