/*
 * Checks where a registered plug-in's object ends up: audio and picture codecs in their
 * registries, frame renderers in a repository searched by plug-in name, and physics in a single
 * slot. The helpers load and register a plug-in, hand it over with RegisterPluginImplementation
 * and pick the object's address out of the event its instance function reports. The tests compare
 * that address with what the engine then holds. Reference counts and "object deleted" events show
 * who owns the object, and the last test follows everything through unloading.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/mixer/audio_io.h"
#include "engine/picture/picture_io.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "host/plugin_implementations.h"
#include "host/plugin_manager.h"

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PluginImplementations = PluginTest;

// Loads and registers the plug-in, then hands its object over as a folder scan does; answers what
// the plug-in reported during the hand-over.
std::vector<Event> RegisterWithEvents(const char *target) {
	vx::Plugin *plugin = vx::LoadPlugin(PluginPath(target).c_str());
	EXPECT_NE(plugin, nullptr) << target;
	// The function returns a value, so a fatal assertion cannot be used here; the null is reported
	// above and an empty list ends the helper.
	if (!plugin)
		return {};
	EXPECT_EQ(vx::GetPluginManager().Register(plugin), vx::PluginManager::Registered) << target;
	// Registering has already produced the "load" and "log service" events; dropping them leaves
	// only those of the hand-over.
	TakeEvents();
	EXPECT_TRUE(vx::core::RegisterPluginImplementation(*plugin));
	return TakeEvents();
}

// The object the plug-in made, null when it made none.
const void *Register(const char *target) {
	// Matching the end of the text works for whatever name the plug-in has: "AudioA instance" and
	// "PictureB instance" both fit.
	for (const Event &event : RegisterWithEvents(target))
		if (event.text.ends_with(" instance"))
			return event.data;
	return nullptr;
}

std::vector<std::string> PictureCodecNames() {
	std::vector<std::string> names;
	for (vx::IPictureCodec *codec : vx::GetPictureIO()->codecs)
		names.push_back(codec->GetName());
	return names;
}

TEST_F(PluginImplementations, AudioCodecsAreAppendedToTheRegistry) {
	vx::AudioIO &audio = *vx::GetAudioIO();
	ASSERT_THAT(audio.codecs, IsEmpty());
	const void *codec = Register("plugin_audio");
	ASSERT_EQ(audio.codecs.size(), 1u);
	// The plug-in reports the address of the interface part, so it can be compared directly with
	// the registry's pointer.
	EXPECT_EQ(audio.codecs[0], codec);
	EXPECT_STREQ(audio.codecs[0]->GetName(), "AudioA");
}

// The clash is between codec names, not plug-in names: PictureB is a different plug-in whose codec
// also calls itself "PNG".
TEST_F(PluginImplementations, APictureCodecIsSkippedWhenOneOfItsNameIsRegistered) {
	const void *png = Register("plugin_picture_png");
	EXPECT_THAT(PictureCodecNames(), ElementsAre("PNG"));
	EXPECT_EQ(vx::GetPictureIO()->codecs[0], png);
	// The registry holds the only reference, so dropping it deletes the codec.
	EXPECT_EQ(vx::GetPictureIO()->codecs[0]->get_refcount(), 1);

	// The second "PNG" codec is not taken: it is released at once, its plug-in stays registered.
	const std::vector<Event> events = RegisterWithEvents("plugin_picture_png_again");
	// The codec's name can be asked only of an object, so one is made first and then deleted when
	// the name turns out to be taken.
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].text, "PictureB instance");
	EXPECT_EQ(events[1].text, "PictureB object deleted");
	EXPECT_EQ(events[1].data, events[0].data);
	EXPECT_NE(vx::GetPluginManager().Find("PictureB"), nullptr);

	Register("plugin_picture_jpg");
	EXPECT_THAT(PictureCodecNames(), ElementsAre("PNG", "JPG"));
	EXPECT_EQ(vx::GetPictureIO()->codecs[0], png);
}

TEST_F(PluginImplementations, FrameRenderersAreFoundByTheirPluginsName) {
	EXPECT_THAT(vx::core::GetAvailableFrameRenderers(), IsEmpty());
	EXPECT_EQ(vx::core::GetFrameRenderer("RendererA"), nullptr);

	const void *a = Register("plugin_renderer_a");
	const void *b = Register("plugin_renderer_b");
	const vx::vector<vx::string> names = vx::core::GetAvailableFrameRenderers();
	ASSERT_EQ(names.size(), 2u);
	EXPECT_STREQ(names[0].c_str(), "RendererA");
	EXPECT_STREQ(names[1].c_str(), "RendererB");
	EXPECT_EQ(vx::core::GetFrameRenderer("RendererA"), a);
	EXPECT_EQ(vx::core::GetFrameRenderer("RendererB"), b);
	// Names are compared with their case, and a null name is answered with null.
	EXPECT_EQ(vx::core::GetFrameRenderer("rendererb"), nullptr);
	EXPECT_EQ(vx::core::GetFrameRenderer(nullptr), nullptr);

	// The repository holds a reference: a script taking and dropping one leaves it alive.
	vx::core::IFrameRenderer *renderer = vx::core::GetFrameRenderer("RendererA");
	EXPECT_EQ(renderer->get_refcount(), 1);
	{ vx::shared_ptr<vx::core::IFrameRenderer> held(renderer); }
	// The temporary holder takes the count from 1 to 2 and back. Had the repository no reference
	// of its own, the object would be deleted here and an event would show it.
	EXPECT_THAT(TakeEventTexts(), IsEmpty());
}

TEST_F(PluginImplementations, OnlyTheFirstPhysicsPluginIsUsed) {
	ASSERT_EQ(vx::core::GetPhysicSystemPlugin(), nullptr);
	const void *first = Register("plugin_physics_a");
	EXPECT_NE(first, nullptr);
	EXPECT_EQ(vx::core::GetPhysicSystemPlugin(), first);

	// Unlike a picture codec with a taken name, a second physics plug-in does not even get to make
	// its object.
	EXPECT_THAT(RegisterWithEvents("plugin_physics_b"), IsEmpty()); // its instance function is never called
	EXPECT_EQ(vx::core::GetPhysicSystemPlugin(), first);
	// Both plug-ins are logged as registered, but only the first is announced as the physics
	// system.
	EXPECT_THAT(TakeLog(),
	            ElementsAre("debug:  - Plugin PhysicsA [test] version 1.2", "debug: Physic system is: PhysicsA v1.2",
	                        "debug:  - Plugin PhysicsB [test] version 1.2"));
	EXPECT_EQ(vx::GetPluginManager().GetCount(), 2u);
}

// An interface the engine does not handle is no failure: the hand-over still answers true and each
// registry stays empty.
TEST_F(PluginImplementations, APluginOfAnotherInterfaceStaysRegisteredWithoutObject) {
	EXPECT_EQ(Register("plugin_other"), nullptr);
	EXPECT_NE(vx::GetPluginManager().Find("Other"), nullptr);
	EXPECT_THAT(vx::GetAudioIO()->codecs, IsEmpty());
	EXPECT_THAT(vx::GetPictureIO()->codecs, IsEmpty());
	EXPECT_THAT(vx::core::GetAvailableFrameRenderers(), IsEmpty());
	EXPECT_EQ(vx::core::GetPhysicSystemPlugin(), nullptr);
}

// The engine lets go of every plug-in object while all plug-in code is still loaded; only then
// does each plug-in unload and its library close.
TEST_F(PluginImplementations, UnloadingDropsTheObjectsFirst) {
	const void *codec = Register("plugin_audio");
	const void *picture = Register("plugin_picture_png");
	const void *renderer = Register("plugin_renderer_a");
	Register("plugin_physics_a");
	TakeLog();

	vx::UnloadPlugins();
	const std::vector<Event> events = TakeEvents();
	std::vector<std::string> texts;
	for (const Event &event : events)
		texts.push_back(event.text);
	// Objects go first, in the order audio, picture, renderer; then each plug-in unloads and
	// closes in the order of registration. PhysicsA has no "object deleted" line because its
	// factory is a static object inside the library. Closing a library before its object is
	// deleted would leave the destructor's code unmapped.
	EXPECT_THAT(texts, ElementsAre("AudioA object deleted", "PictureA object deleted", "RendererA object deleted",
	                               "AudioA unload", "AudioA library freed", "PictureA unload", "PictureA library freed",
	                               "RendererA unload", "RendererA library freed", "PhysicsA unload",
	                               "PhysicsA library freed"));
	// The deleted objects are the very ones handed over, not copies.
	EXPECT_EQ(events[0].data, codec);
	EXPECT_EQ(events[1].data, picture);
	EXPECT_EQ(events[2].data, renderer);
	EXPECT_THAT(vx::GetAudioIO()->codecs, IsEmpty());
	EXPECT_THAT(vx::GetPictureIO()->codecs, IsEmpty());
	EXPECT_THAT(vx::core::GetAvailableFrameRenderers(), IsEmpty());
	EXPECT_EQ(vx::core::GetPhysicSystemPlugin(), nullptr);
	EXPECT_THAT(TakeLog(),
	            ElementsAre("debug: Unloading plugin AudioA [test]", "debug: Unloading plugin PictureA [test]",
	                        "debug: Unloading plugin RendererA [test]", "debug: Unloading plugin PhysicsA [test]"));

	// A physics plug-in loaded afterwards is used again.
	EXPECT_EQ(vx::core::GetPhysicSystemPlugin(), nullptr);
	// This works only because unloading emptied the physics slot; otherwise PhysicsB would be
	// passed over like any second physics plug-in.
	EXPECT_NE(Register("plugin_physics_b"), nullptr);
	EXPECT_NE(vx::core::GetPhysicSystemPlugin(), nullptr);
}

} // namespace
