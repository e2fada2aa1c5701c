// What the Lua script system does every frame: the tasks that add, remove and update logic scripts
// and collect garbage, and the render hooks that run the render machine inside the frames the
// scene draws.
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/script.h"
#include "engine/task_system/call_task.h"

#include <lua.hpp>

namespace vx::script {

namespace {

using core::Script;

// A value of a registered engine type; the object's own address is its data.
template <class T> TypeValue EngineValue(const char *type_name, T *object) {
	return TypeValue(GetTypeRegistry().GetType(type_name), object);
}

// The boolean a call answered: true only for a boolean true.
bool AnsweredTrue(LuaVM &vm, const Object &result) {
	const TypeValue value = vm.GetValue(result);
	return !value.IsEmpty() && value.GetType() == TypeOf<bool>() && *value.Get<bool>();
}

} // namespace

template <class F> void LuaSystem::Walk(Context &context, const array_list<LogicDelegate> &list, F &&each) {
	BeginWalk(context);
	// By index: a call may run engine code that appends to the list (never removes from it). A
	// call reads the pair only before its script runs.
	for (uint32_t i = 0; i < list.size(); ++i)
		each(list[i]);
	EndWalk(context);
}

void LuaSystem::Update(time dt) {
	if (!IsOpen()) {
		error("Cannot update LuaSystem, Open() was not called");
		return;
	}
	if (core::ScriptEngineEnv *env = GetEngineEnv())
		env->SetClockDelta(float(dt.get_sec()) + float(dt.get_ns()) * 1e-9f);
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		ProcessLogicInit();
		for (uint32_t i = 0; i < logic.size(); ++i)
			UpdateLogicContext(i);
		return;
	}
	// The set cannot complete while its tasks are still being queued.
	task_set *set = GetUpdateSet();
	tasks->add_to_set(set);
	// The frame's tasks hold the system until they have run.
	const shared_ptr<LuaSystem> system(this);
	shared_ptr<task> init(MakeTask([system] { system->ProcessLogicInit(); }));
	tasks->queue(init.get(), set);
	for (uint32_t i = 0; i < logic.size(); ++i)
		tasks->queue_after(MakeTask([system, i] { system->UpdateLogicContext(i); }), init.get());
	tasks->complete_set(set);
}

void LuaSystem::Commit() {
	if (!IsOpen())
		return;
	QueueCollection(render);
	ScriptSystem::Commit();
}

void LuaSystem::ProcessLogicInit() {
	for (const std::unique_ptr<Context> &context : logic) {
		LockMachine(context->machine);
		BeginWalk(*context);
	}
	{
		// The requests hold their scripts; a script released here leaves its handles while its
		// machine is locked.
		vector<InitPending> pending = TakeSystemPending();
		for (const InitPending &entry : pending) {
			if (entry.logic_index >= logic.size())
				continue;
			Context &context = *logic[entry.logic_index];
			Script *script = entry.component.get();
			if (entry.action == ActionAdd) {
				if (InstantiateScript(*this, context.machine, script, uint16_t(entry.logic_index << 8)))
					RegisterLogicDelegates(entry.logic_index, script);
			} else if (DeleteScript(*this, context, script)) {
				RemoveDelegates(context, script);
			}
		}
	}
	for (const std::unique_ptr<Context> &context : logic) {
		EndWalk(*context);
		UnlockMachine(context->machine);
	}
}

void LuaSystem::UpdateLogicContext(uint32_t index) {
	if (index >= logic.size())
		return;
	Context &context = *logic[index];
	LuaVM &vm = context.machine;
	LockMachine(vm);
	if (vm.GetState()) {
		DeliverEditorChanges(context);
		const LogicDlgts &delegates = logic_delegates[index];
		// Listeners call the OnCollision functions; a failure there waits for the walk's end too.
		BeginWalk(context);
		GetLogicSignal().Emit(vm, delegates);
		EndWalk(context);
		Walk(context, delegates.update, [&](const LogicDelegate &delegate) {
			vm.Call(delegate.function, 0, nullptr, nullptr, delegate.component);
		});
		QueueCollection(context);
	}
	UnlockMachine(vm);
}

void LuaSystem::QueueCollection(Context &context) {
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		RunGarbageCollection(context);
		return;
	}
	tasks->queue(MakeTask([system = shared_ptr<LuaSystem>(this), &context] { system->RunGarbageCollection(context); }),
	             nullptr);
}

void LuaSystem::RunGarbageCollection(Context &context) {
	LuaVM &vm = context.machine;
	vm.Lock();
	if (lua_State *L = vm.GetState()) {
		const uint64_t start = time::now_us();
		const uint64_t budget = uint64_t(kCollectionBudgetMs) * 1000;
		// Each step is a small piece of the cycle; a step that completes it leaves the collector
		// paused at kCollectorPause (set at Open) rather than stopped.
		while (lua_gc(L, LUA_GCSTEP, 0) == 0 && time::now_us() - start < budget) {
		}
		context.collections.fetch_add(1, std::memory_order_relaxed);
	}
	vm.Unlock();
}

void LuaSystem::DeliverEditorChanges(Context &context) {
	if (context.editor_queue.empty())
		return;
	LuaVM &vm = context.machine;
	vector<QueuedEditorSetParameter> queue(std::move(context.editor_queue));
	context.editor_queue = vector<QueuedEditorSetParameter>();
	for (const QueuedEditorSetParameter &entry : queue) {
		const Object env = entry.component->GetEnv();
		if (!env.IsValid())
			continue;
		const Object function = vm.Get("OnEditorSetParameter", &env);
		lua_State *L = vm.GetState();
		const int top = lua_gettop(L);
		const bool callable = vm.PushObject(function) && lua_isfunction(L, -1);
		lua_settop(L, top);
		if (!callable)
			continue;
		const Object name = vm.CreateValue(TypeValue(TypeOf<string>(), &entry.name));
		vm.Call(function, 1, &name, nullptr, entry.component.get());
	}
}

void LuaSystem::OnBeginDrawFrame(render::RenderSystem &) {
	LuaVM &vm = render.machine;
	LockMachine(vm);
	if (vm.GetState()) {
		BeginWalk(render);
		{
			vector<InitPending> pending(std::move(render.pending));
			render.pending = vector<InitPending>();
			for (const InitPending &entry : pending) {
				Script *script = entry.component.get();
				if (entry.action == ActionAdd) {
					if (InstantiateScript(*this, vm, script, PlacementRender))
						RegisterRenderDelegates(script);
				} else if (DeleteScript(*this, render, script)) {
					RemoveDelegates(render, script);
				}
			}
		}
		EndWalk(render);
		DeliverEditorChanges(render);
		Walk(render, render_delegates.begin_draw_frame, [&](const LogicDelegate &delegate) {
			vm.Call(delegate.function, 0, nullptr, nullptr, delegate.component);
		});
	}
	UnlockMachine(vm);
}

bool LuaSystem::OnClearFrame(render::RenderSystem &) {
	if (render_delegates.clear_frame.size() == 0)
		return false;
	LuaVM &vm = render.machine;
	bool cleared = false;
	LockMachine(vm);
	Walk(render, render_delegates.clear_frame, [&](const LogicDelegate &delegate) {
		Object answer;
		if (vm.Call(delegate.function, 0, nullptr, &answer, delegate.component) && AnsweredTrue(vm, answer))
			cleared = true;
	});
	UnlockMachine(vm);
	return cleared;
}

void LuaSystem::OnEndRenderPass(render::RenderSystem &, render::RenderPass::Pass pass) {
	if (render_delegates.end_render_pass.size() == 0)
		return;
	LuaVM &vm = render.machine;
	LockMachine(vm);
	{
		// Handles are made and dropped while the machine is held.
		const int number = int(uint8_t(pass));
		const Object value = vm.CreateValue(TypeValue(TypeOf<int>(), &number));
		Walk(render, render_delegates.end_render_pass, [&](const LogicDelegate &delegate) {
			vm.Call(delegate.function, 1, &value, nullptr, delegate.component);
		});
	}
	UnlockMachine(vm);
}

void LuaSystem::OnEndDrawFrame(render::RenderSystem &render_system) {
	if (render_delegates.end_draw_frame.size() != 0) {
		LuaVM &vm = render.machine;
		LockMachine(vm);
		Walk(render, render_delegates.end_draw_frame, [&](const LogicDelegate &delegate) {
			vm.Call(delegate.function, 0, nullptr, nullptr, delegate.component);
		});
		UnlockMachine(vm);
	}
	for (uint32_t i = 0; i < logic.size(); ++i) {
		Context &context = *logic[i];
		if (context.end_frame_users.load() == 0)
			continue;
		LuaVM &vm = context.machine;
		LockMachine(vm);
		const LogicDlgts &delegates = logic_delegates[i];
		if (vm.GetState() && delegates.end_draw_frame.size() != 0) {
			const Object value = vm.CreateValue(EngineValue("vx::render::RenderSystem", &render_system));
			Walk(context, delegates.end_draw_frame, [&](const LogicDelegate &delegate) {
				vm.Call(delegate.function, 1, &value, nullptr, delegate.component);
			});
		}
		if (vm.GetState() && delegates.mouse_event.size() != 0) {
			const core::MouseEvent event = GetMouseEvent();
			if (event.type != core::MouseEventNone) {
				const Object value = vm.CreateValue(TypeValue(TypeOf<core::MouseEvent>(), &event));
				Walk(context, delegates.mouse_event, [&](const LogicDelegate &delegate) {
					vm.Call(delegate.function, 1, &value, nullptr, delegate.component);
				});
			}
		}
		UnlockMachine(vm);
	}
}

bool LuaSystem::OnPostProcess(render::RenderSystem &, const render::PrimitiveLists &, gpu::RenderTarget *target,
                              gpu::Texture *a, gpu::Texture *b) {
	if (render_delegates.post_process.size() == 0)
		return false;
	LuaVM &vm = render.machine;
	bool answer = false;
	LockMachine(vm);
	{
		Object arguments[3] = {vm.CreateValue(EngineValue("vx::gpu::RenderTarget", target)),
		                       vm.CreateValue(EngineValue("vx::gpu::Texture", a)),
		                       vm.CreateValue(EngineValue("vx::gpu::Texture", b))};
		Walk(render, render_delegates.post_process, [&](const LogicDelegate &delegate) {
			Object result;
			if (!vm.Call(delegate.function, 3, arguments, &result, delegate.component))
				return;
			answer = AnsweredTrue(vm, result);
			if (answer)
				std::swap(arguments[1], arguments[2]);
		});
	}
	UnlockMachine(vm);
	return answer;
}

} // namespace vx::script
