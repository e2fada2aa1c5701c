/*
 * Holds the path, group and failure flag of one instantiation; a new path is applied by
 * CommitSetPath, which reattaches the component so that the instance system replaces the old
 * nodes.
 */
#include "engine/scene/documents/instance.h"

#include "engine/scene/documents/group.h"

namespace vx::core {

namespace {

const string instance_aspect("Instance");

} // namespace

Instance::Instance() : Component("vx::core::Instance") {}

Instance::~Instance() = default;

const string &Instance::GetAspect() const { return instance_aspect; }

ComponentState Instance::GetState() const {
	// Tested first, so a failure outweighs an emptied path or a group.
	if (GetLoadState() == LoadStateFailed)
		return Failed;
	return path.empty() || group ? Ready : NotReady;
}

void Instance::SetPath(const string &value) { Defer(&Instance::CommitSetPath, string(value)); }

void Instance::CommitSetPath(string value) {
	path = value;
	ReattachToSystems();
}

void Instance::SetGroup(Group *nodes) { group = nodes; }

} // namespace vx::core
