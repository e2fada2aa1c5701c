// The overlay without a frame: its defaults, the deferred 2D flag, its registered type, and the
// references it holds on what it was given until a draw consumes them.
#include "engine/scene/overlays/simple_graphic_scene_overlay.h"

#include "engine/font/raster_font.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/renderer/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vx::core {
namespace {

using test::CommitNow;

void RegisterOnce() {
	static std::once_flag once;
	std::call_once(once, [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterMathTypes(registry);
		gpu::RegisterGpuTypes(registry);
		render::RegisterRenderTypes(registry);
		RegisterSceneTypes(registry);
	});
}

class SimpleGraphicSceneOverlayTest : public ::testing::Test {
protected:
	void SetUp() override { RegisterOnce(); }
};

TEST_F(SimpleGraphicSceneOverlayTest, ANewOverlay) {
	struct Case {
		const char *name;
		shared_ptr<SimpleGraphicSceneOverlay> overlay;
		bool is_2d;
	};
	const Case cases[] = {{"no argument", new SimpleGraphicSceneOverlay, true},
	                      {"2D", new SimpleGraphicSceneOverlay(true), true},
	                      {"3D", new SimpleGraphicSceneOverlay(false), false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const SimpleGraphicSceneOverlay &overlay = *c.overlay;
		EXPECT_EQ(overlay.GetIs2DOverlay(), c.is_2d);
		EXPECT_EQ(overlay.GetBlendMode(), render::BlendOpaque);
		EXPECT_TRUE(overlay.GetDepthTest());
		EXPECT_TRUE(overlay.GetDepthWrite());
		EXPECT_EQ(overlay.GetAspect(), "SceneOverlay");
		EXPECT_EQ(overlay.GetState(), Ready) << "ready with nothing queued";
		EXPECT_EQ(c.overlay->GetRenderable(), nullptr);
		ASSERT_NE(overlay.GetConcreteType(), nullptr);
		EXPECT_STREQ(overlay.GetConcreteType()->GetName(), "vx::core::SimpleGraphicSceneOverlay");
		EXPECT_EQ(overlay.GetBatchCount(), 0u);
	}
}

// The settings forward to the engine at once, also inside a scene; the 2D flag waits for the
// scene's commit there and applies at once outside one.
TEST_F(SimpleGraphicSceneOverlayTest, SettersAndTheDeferred2DFlag) {
	shared_ptr<Scene> scene(new Scene);
	shared_ptr<SimpleGraphicSceneOverlay> overlay(new SimpleGraphicSceneOverlay);
	scene->AddComponent(overlay.get());
	CommitNow(*scene);
	overlay->SetBlendMode(render::BlendAdditive);
	overlay->SetDepthTest(false);
	overlay->SetDepthWrite(false);
	EXPECT_EQ(overlay->GetBlendMode(), render::BlendAdditive);
	EXPECT_FALSE(overlay->GetDepthTest());
	EXPECT_FALSE(overlay->GetDepthWrite());
	overlay->SetIs2DOverlay(false);
	EXPECT_TRUE(overlay->GetIs2DOverlay()) << "until the commit";
	CommitNow(*scene);
	EXPECT_FALSE(overlay->GetIs2DOverlay());

	shared_ptr<SimpleGraphicSceneOverlay> alone(new SimpleGraphicSceneOverlay);
	alone->SetIs2DOverlay(false);
	EXPECT_FALSE(alone->GetIs2DOverlay());
	scene->Dispose();
}

// Registered under its own name below SceneOverlay and Component, its one property read and
// written through the overlay's getter and deferred setter.
TEST_F(SimpleGraphicSceneOverlayTest, ItsRegisteredType) {
	const Type *type = GetTypeRegistry().FindType("vx::core::SimpleGraphicSceneOverlay");
	ASSERT_NE(type, nullptr);
	ASSERT_NE(type->GetBaseType(0), nullptr);
	EXPECT_STREQ(type->GetBaseType(0)->GetName(), "vx::core::SceneOverlay");
	ASSERT_NE(type->GetBaseType(0)->GetBaseType(0), nullptr);
	EXPECT_STREQ(type->GetBaseType(0)->GetBaseType(0)->GetName(), "vx::core::Component");
	ASSERT_EQ(type->GetFieldCount(), 1u);
	EXPECT_STREQ(type->GetFieldName(0), "Is2DOverlay");
	TypeField *field = type->GetField("Is2DOverlay");
	ASSERT_NE(field, nullptr);
	EXPECT_STREQ(field->GetType()->GetName(), "bool");
	shared_ptr<SimpleGraphicSceneOverlay> overlay(new SimpleGraphicSceneOverlay);
	EXPECT_TRUE(field->IsDefault(overlay.get()));
	const bool flat = false;
	EXPECT_TRUE(field->Set(overlay.get(), TypeValue(field->GetType(), &flat)));
	EXPECT_FALSE(overlay->GetIs2DOverlay());
	EXPECT_FALSE(field->IsDefault(overlay.get()));
}

// Each texture, font and geometry queued is held until the draw that consumes it (here a render
// system without renderer, which drops what it cannot draw), or until the overlay goes. Lines,
// triangles and null resources hold nothing.
TEST_F(SimpleGraphicSceneOverlayTest, HoldsWhatItDrawsUntilDrawn) {
	vx::test::RecordedLog log;
	shared_ptr<gpu::Texture> texture(new gpu::Texture("texture"));
	shared_ptr<render::RasterFont> font(new render::RasterFont("@core/fonts/default.ttf", 8));
	shared_ptr<render::Geometry> geometry(new render::Geometry("geometry"));
	const Color white(1, 1, 1, 1);
	for (bool drawn : {true, false}) {
		SCOPED_TRACE(drawn ? "drawn" : "destroyed");
		shared_ptr<SimpleGraphicSceneOverlay> overlay(new SimpleGraphicSceneOverlay);
		overlay->Line(0, 0, 0, 1, 1, 1, white, white);
		overlay->Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, white, white, white);
		overlay->Quad(0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, texture.get(), white, white, white, white);
		overlay->Quad(0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, nullptr, white, white, white, white);
		overlay->Text(0, 0, 0, "text", white, font.get());
		overlay->Text(0, 0, 0, "sized", white, font.get(), 2);
		overlay->Text(0, 0, 0, nullptr, white, font.get());
		overlay->Text(0, 0, 0, "no font", white, nullptr);
		overlay->Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, geometry.get());
		overlay->Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr);
		EXPECT_EQ(overlay->GetHeldCount(), 4u);
		EXPECT_EQ(texture->get_refcount(), 2);
		EXPECT_EQ(font->get_refcount(), 3);
		EXPECT_EQ(geometry->get_refcount(), 2);
		EXPECT_EQ(overlay->GetBatchCount(), 6u) << "line, triangle, quads, text, geometry";
		if (drawn) {
			shared_ptr<render::RenderSystem> system(new render::RenderSystem);
			overlay->Draw(*system);
			EXPECT_EQ(overlay->GetBatchCount(), 0u);
			EXPECT_EQ(overlay->GetHeldCount(), 0u);
		} else {
			overlay.reset();
		}
		EXPECT_EQ(texture->get_refcount(), 1);
		EXPECT_EQ(font->get_refcount(), 1);
		EXPECT_EQ(geometry->get_refcount(), 1);
	}
}

// An overlay in no scene is never drawn: what it holds stays queued.
TEST_F(SimpleGraphicSceneOverlayTest, OutsideASceneNothingIsConsumed) {
	shared_ptr<Scene> scene(new Scene);
	shared_ptr<SimpleGraphicSceneOverlay> overlay(new SimpleGraphicSceneOverlay);
	const Color red(1, 0, 0, 1);
	overlay->Line(0, 0, 0, 1, 1, 1, red, red);
	scene->Update();
	scene->WaitUpdate();
	CommitNow(*scene);
	EXPECT_EQ(overlay->GetBatchCount(), 1u);
	scene->Dispose();
}

} // namespace
} // namespace vx::core
