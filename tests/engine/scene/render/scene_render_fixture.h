#pragma once

// The rig of the tests that draw scenes: a render system over a renderer on a hidden 64 x 64
// window (opened on task worker 0 when the test asks for workers), a square target of the test's
// own that frames are presented to, and the unit cube of the default material, loaded and ready.
// A test derives from it, releases its scene in ReleaseScene, and runs what needs the graphics
// context through OnRenderer.

#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/scene/scene.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::core::test {

class SceneRenderFixture : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		ReleaseScene();
		cube.reset();
		if (tasks) {
			OnRenderer([&] { Close(); });
			tasks->WaitAllTasks();
			tasks->DeleteWorkers();
			SetTaskSystem(nullptr);
		} else {
			Close();
		}
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The renderer, on worker 0 when there are workers, and the unit cube. Check with
	// HasFatalFailure.
	void OpenRenderer(int workers) {
		if (workers) {
			tasks = std::make_unique<task_system>();
			SetTaskSystem(tasks.get());
			tasks->CreateWorkers(workers);
		}
		bool opened = false;
		OnRenderer([&] {
			opened = renderer.Open();
			if (opened)
				target = std::make_unique<render::test::PixelTarget>(*renderer.renderer, render::test::kCubeSceneSide);
		});
		ASSERT_TRUE(opened);
		ASSERT_TRUE(target->made);
		cube = LoadUnitCube();
		ASSERT_TRUE(cube);
		while (!cube->IsReady())
			future<void>().wait_for(1);
		ASSERT_FALSE(cube->IsFailed());
	}
	// On the renderer's thread.
	virtual void Close() {
		target.reset();
		renderer.Close();
	}
	// Before the renderer closes.
	virtual void ReleaseScene() {}

	// Runs on the thread that owns the graphics context.
	void OnRenderer(const std::function<void()> &function) {
		if (tasks)
			vx::test::RunOnTaskWorker(*tasks, 0, function);
		else
			function();
	}

	// One frame of the scene (its update, and the commit that draws) presented to the test's
	// target, read back.
	Picture FrameOf(Scene &scene) {
		OnRenderer([&] { target->Begin(); });
		scene.Update();
		scene.WaitUpdate();
		scene.Commit();
		scene.WaitCommit();
		Picture picture;
		OnRenderer([&] { picture = target->End(); });
		return picture;
	}

	shared_ptr<core::Geometry> UnitCubeData() {
		Plus plus;
		return shared_ptr<core::Geometry>(plus.CreateCube(1, 1, 1, "@core/materials/default.mat"));
	}
	render::sGeometry LoadUnitCube() {
		shared_ptr<core::Geometry> data = UnitCubeData();
		return data ? renderer.system->CreateGeometry(data.get()) : nullptr;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	std::unique_ptr<task_system> tasks;
	render::test::CubeScene renderer;
	std::unique_ptr<render::test::PixelTarget> target;
	render::sGeometry cube;
};

} // namespace vx::core::test
