// The Lua class Plus: the process's helper object, reached through GetPlus. Scripts can neither
// make one (no constructor) nor free it (collecting a box leaves the object alone).
#include "binding/plus/plus_core.h"
#include "binding/plus/plus_draw.h"
#include "binding/plus/plus_resources.h"
#include "binding/plus/plus_scene.h"
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

// The method table in its order; the drawing, resource, audio and scene members join it at the
// places marked.
using PlusClass = Class<Plus,
                        Destructor<nullptr>,
                        PlusSetUp,
                        PlusAppEnd,
                        PlusRenderInit,
                        PlusFrame,
                        // 2D and 3D drawing and text: Plot2D .. Texture2D.
                        PlusDraw,
                        // Resources: LoadMaterial, LoadGeometry, CreateGeometry.
                        PlusResources,
                        // Geometry2D, Geometry3D.
                        PlusGeometryDraw,
                        PlusCamera,
                        // Audio: AudioInit, GetMixer, GetMixerAsync.
                        PlusAudio,
                        PlusInput,
                        // GetClock; generated primitives: CreateCapsule .. CreateGeometryFromHeightmap.
                        PlusPrimitives,
                        // Scene helpers: NewScene .. AddPhysicSphere.
                        PlusScene,
                        Constant<"EndOnEscapePressed", Plus::EndOnEscapePressed>,
                        Constant<"EndOnDefaultWindowClosed", Plus::EndOnDefaultWindowClosed>,
                        Constant<"EndOnAny", Plus::EndOnAny>>;

} // namespace

ClassRecord &plus_class = PlusClass::record;

} // namespace vx::binding
