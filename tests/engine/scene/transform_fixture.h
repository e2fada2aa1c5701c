#pragma once

// A scene with a transform system, driven with a given number of task workers.

#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

namespace vx::test {

class TransformSceneTest : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(GetParam());
		system = new core::TransformSystem;
		scene->AddSystem(system);
	}
	void TearDown() override {
		scene.reset();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}

	// A node with a Transform, added to the scene (seen after the next commit).
	core::Node *Add(const char *name, const Vector3 &position = Vector3::Zero, core::Node *parent = nullptr,
	                bool is_static = false) {
		auto *node = new core::Node(name);
		auto *t = new core::Transform(position);
		node->AddComponent(t);
		t->SetParent(parent);
		node->SetIsStatic(is_static);
		scene->AddNode(node);
		return node;
	}
	void Frame() { scene->UpdateAndCommitWaitAll(); }

	RecordedLog log;
	task_system tasks;
	shared_ptr<core::Scene> scene{new core::Scene};
	core::TransformSystem *system = nullptr;
};

inline void ExpectMatrixNear(const Matrix4 &actual, const Matrix4 &expected, float tolerance = 1e-5f) {
	for (int i = 0; i < 12; ++i)
		EXPECT_NEAR(actual.e[i], expected.e[i], tolerance) << "element " << i;
}

} // namespace vx::test
