// The collisions of the physics system's last step reach the OnCollision functions of the scripts
// of the nodes involved.
#include "engine/scene_script/scene_collision_forwarding.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/collision_delivery.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/script.h"

#include <unordered_map>
#include <vector>

namespace vx::core {

namespace {

// One call to make: the delegate's index in its list and what its node sees of one pair.
struct Delivery {
	uint32_t delegate;
	CollisionSeen seen;
};

// An array table of the vectors, from index 1.
script::Object VectorArray(script::VM &vm, const Vector3 *vectors, uint32_t count) {
	script::Object array = vm.CreateArray();
	for (uint32_t i = 0; i < count; ++i)
		vm.SetValue(int(i + 1), TypeValue(TypeOf<Vector3>(), &vectors[i]), array);
	return array;
}

} // namespace

void ForwardCollisions(const Scene &scene, script::VM &vm, const LogicDelegates &delegates) {
	const array_list<ScriptDelegate> &list = delegates.on_collision;
	if (list.size() == 0)
		return;
	const auto *physics = dynamic_cast<const IPhysicSystem *>(scene.GetPhysicSystem());
	if (!physics)
		return;
	// The delegates of each node, chained in list order, so that one pass over the pairs finds
	// them all: time linear in delegates and pairs.
	std::unordered_map<const Node *, uint32_t> first;
	std::vector<uint32_t> next(list.size(), UINT32_MAX);
	std::unordered_map<const Node *, uint32_t> tail;
	for (uint32_t i = 0; i < list.size(); ++i) {
		const Node *node = list[i].component ? list[i].component->GetNode() : nullptr;
		if (!node)
			continue;
		auto [found, inserted] = tail.try_emplace(node, i);
		if (inserted)
			first.emplace(node, i);
		else {
			next[found->second] = i;
			found->second = i;
		}
	}
	if (first.empty())
		return;
	std::vector<Delivery> deliveries;
	std::vector<uint32_t> per_delegate(list.size(), 0);
	DeliverAllCollisions(*physics, [&](const Node *node, const CollisionSeen &seen) {
		auto found = first.find(node);
		if (found == first.end())
			return;
		for (uint32_t i = found->second; i != UINT32_MAX; i = next[i]) {
			deliveries.push_back(Delivery{i, seen});
			++per_delegate[i];
		}
	});
	if (deliveries.empty())
		return;
	// In list order, each delegate's pairs in the order of the buffer (a stable counting sort).
	std::vector<uint32_t> start(list.size() + 1, 0);
	for (uint32_t i = 0; i < list.size(); ++i)
		start[i + 1] = start[i] + per_delegate[i];
	std::vector<uint32_t> order(deliveries.size());
	for (uint32_t d = 0; d < deliveries.size(); ++d)
		order[start[deliveries[d].delegate]++] = d;
	const Type *node_type = GetTypeRegistry().FindType("vx::core::Node");
	for (const uint32_t d : order) {
		const Delivery &delivery = deliveries[d];
		const ScriptDelegate delegate = list[delivery.delegate];
		const script::Object arguments[3] = {vm.CreateValue(TypeValue(node_type, delivery.seen.other)),
		                                     VectorArray(vm, delivery.seen.positions, delivery.seen.contact_count),
		                                     VectorArray(vm, delivery.seen.normals, delivery.seen.contact_count)};
		vm.Call(delegate.function, 3, arguments, nullptr, delegate.component);
	}
}

} // namespace vx::core
