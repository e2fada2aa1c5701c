/*
 * Fills a component factory with the engine's component kinds, grouped as core, post-process and
 * physics. Each entry ties a qualified class name to an aspect, a creation function and the
 * attachment rules that tools can read. Registering constructs no component; the creation
 * functions run later, when the factory is asked for a kind by name. Core, post-process and
 * physics entries differ in where that function gets its object: the first two use new directly,
 * the last calls a physics maker.
 */
#include "engine/scene/nodes/core_components.h"

#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/post_process/sharpen_post_process.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

namespace {

// These short names are single enum values; each turns into a bit set when passed to Register.
constexpr auto scene_only = SceneCompatibleComponent;
constexpr auto node_only = NodeCompatibleComponent;

// The closing null is what ends the copy loop in ComponentInfo, so any aspect added here must go
// before it.
const char *const needs_transform[] = {"Transform", nullptr};

// The factory stores plain function pointers without arguments, so each class needs its own small
// function. The object is returned as a Component pointer with no reference taken here.
Component *MakeTransform() { return new Transform; }
Component *MakeEnvironment() { return new Environment; }
Component *MakeLight() { return new Light; }
Component *MakeCamera() { return new Camera; }
Component *MakeObject() { return new Object; }
Component *MakeTerrain() { return new Terrain; }
Component *MakeDecorator() { return new Decorator; }
Component *MakeInstance() { return new Instance; }
Component *MakeSharpenPostProcess() { return new SharpenPostProcess; }
Component *MakeRadialBlurPostProcess() { return new RadialBlurPostProcess; }
Component *MakeChromaticDispersionPostProcess() { return new ChromaticDispersionPostProcess; }
Component *MakeHSLPostProcess() { return new HSLPostProcess; }

// The physics kinds come from the plug-in's factory.
template <class T, T *(*make)()> Component *MakeThroughPlugin() { return make(); }

} // namespace

void RegisterCoreComponents(ComponentFactory &factory) {
	// Register's result is ignored: if a name is already present, the earlier entry stays and this
	// call changes nothing. Running the function twice on one factory therefore adds no
	// duplicates.
	factory.Register("vx::core::Environment", "Environment", MakeEnvironment, scene_only, false);
	factory.Register("vx::core::Transform", "Transform", MakeTransform, node_only, false);
	factory.Register("vx::core::Light", "Light", MakeLight, node_only, false, needs_transform);
	factory.Register("vx::core::Camera", "Camera", MakeCamera, node_only, false, needs_transform);
	// The registered aspect of the drawn kinds is the system's, not the class's own.
	factory.Register("vx::core::Object", "Renderable", MakeObject, node_only, true, needs_transform);
	factory.Register("vx::core::Terrain", "Renderable", MakeTerrain, node_only, true, needs_transform);
	factory.Register("vx::core::Decorator", "Renderable", MakeDecorator, node_only, true, needs_transform);
	factory.Register("vx::core::Instance", "Instance", MakeInstance, node_only, true, needs_transform);
}

void RegisterPostProcessComponents(ComponentFactory &factory) {
	// The last argument is left out, so its null default gives these kinds an empty list of
	// required aspects.
	factory.Register("vx::core::SharpenPostProcess", "PostProcess", MakeSharpenPostProcess, node_only, true);
	factory.Register("vx::core::RadialBlurPostProcess", "PostProcess", MakeRadialBlurPostProcess, node_only, true);
	factory.Register("vx::core::ChromaticDispersionPostProcess", "PostProcess", MakeChromaticDispersionPostProcess,
	                 node_only, true);
	factory.Register("vx::core::HSLPostProcess", "PostProcess", MakeHSLPostProcess, node_only, true);
}

void RegisterPhysicComponents(ComponentFactory &factory) {
	// The maker is a template argument, so each kind gets a separate function with the signature
	// the factory stores. A pointer to a function returning RigidBody* would not convert to one
	// returning Component*; the wrapper converts the returned object pointer instead.
	factory.Register("vx::core::RigidBody", "Dynamics", MakeThroughPlugin<RigidBody, MakeRigidBody>, node_only, false,
	                 needs_transform);
	// The collision and joint kinds allow several instances on a node and list no required aspect,
	// unlike the rigid body above, which is single and names Transform.
	factory.Register("vx::core::BoxCollision", "Collision", MakeThroughPlugin<BoxCollision, MakeBoxCollision>,
	                 node_only, true);
	factory.Register("vx::core::CapsuleCollision", "Collision",
	                 MakeThroughPlugin<CapsuleCollision, MakeCapsuleCollision>, node_only, true);
	factory.Register("vx::core::SphereCollision", "Collision", MakeThroughPlugin<SphereCollision, MakeSphereCollision>,
	                 node_only, true);
	factory.Register("vx::core::ConvexCollision", "Collision", MakeThroughPlugin<ConvexCollision, MakeConvexCollision>,
	                 node_only, true);
	factory.Register("vx::core::MeshCollision", "Collision", MakeThroughPlugin<MeshCollision, MakeMeshCollision>,
	                 node_only, true);
	factory.Register("vx::core::SphericalJoint", "Joint", MakeThroughPlugin<SphericalJoint, MakeSphericalJoint>,
	                 node_only, true);
	factory.Register("vx::core::D6Joint", "Joint", MakeThroughPlugin<D6Joint, MakeD6Joint>, node_only, true);
}

} // namespace vx::core
