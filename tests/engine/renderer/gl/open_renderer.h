#pragma once

// A renderer opened on a hidden 64 x 48 window on this thread, closed and deleted after the test.

#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace vx::test {

inline void RegisterTypesOnce() {
	static const bool registered = (RegisterBasicTypes(GetTypeRegistry()), true);
	(void)registered;
}

class OpenRenderer : public ::testing::Test {
protected:
	void SetUp() override {
		RegisterTypesOnce();
		renderer = new egl::Renderer;
		ASSERT_TRUE(renderer->Open(64, 48, 32, vx::Window::Hidden));
	}
	// Without a task system the last release closes and deletes the renderer on this thread.
	void TearDown() override { renderer.reset(); }

	shared_ptr<egl::Renderer> renderer;
};

} // namespace vx::test
