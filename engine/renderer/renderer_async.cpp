/*
 * Turns renderer calls from any thread into closures that run in call order on the task worker
 * that owns the graphics context. Queue returns a future for the result and Post returns nothing;
 * both run the closure on the spot when it cannot be queued. Bytes to upload are copied before the
 * method returns, into storage that CopyStorage passes back and forth between caller and worker.
 * DrawBuffers differs from the other calls: its buffers stay referenced by the front under
 * draw_lock, and the next Queue, Post, draw with other buffers or the destructor carries those
 * references to the worker. Sync overtakes the queue and therefore leaves them alone.
 */
#include "engine/renderer/renderer_async.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/picture/picture.h"
#include "engine/renderer/render_target_pixels.h"
#include "engine/task_system/call_task.h"
#include "engine/task_system/task_system.h"
#include "engine/task_system/worker_front.h"

namespace vx::gpu {

namespace {

// The caller's bytes may be reused once the method returns. The copy goes into storage the worker
// handed back, when there is some.
BinaryBlob CopyBytes(RendererAsync::CopyStorage &storage, const void *data, size_t size) {
	// Null data or a size of 0 gives an empty blob without an error. Callers compare the blob's
	// size with the size they asked for, which catches both a failed write and null data passed
	// with a count.
	BinaryBlob copy = storage.Take();
	if (data && size != 0 && !copy.Write(data, size))
		error("Failed to copy the data of a queued renderer call");
	return copy;
}

// A copy that lost bytes must not pass for data of fewer bytes.
bool CopyBlob(RendererAsync::CopyStorage &storage, const BinaryBlob &blob, BinaryBlob &copy) {
	// Taken first so that the assignment has the recycled storage to write into. On failure copy
	// may hold part of the bytes, so callers drop the call instead of queueing it.
	copy = storage.Take();
	copy = blob;
	if (copy.GetDataSize() == blob.GetDataSize())
		return true;
	error("Failed to copy the data of a queued renderer call");
	return false;
}

// The worker's half of CreateBuffer, over bytes already copied, whose storage goes back once GL has
// taken them.
auto CreateBufferWith(const shared_ptr<Renderer> &renderer, const shared_ptr<RendererAsync::CopyStorage> &storage,
                      Buffer *buffer, BinaryBlob &&bytes, Buffer::Type type, Buffer::Usage usage) {
	// The reference to the buffer is taken here, on the calling thread, so the caller may drop its
	// own as soon as the method returns. The closure is mutable because it moves its bytes out
	// when it runs.
	return
	    [r = renderer, s = storage, b = shared_ptr<Buffer>(buffer), bytes = std::move(bytes), type, usage]() mutable {
		    const bool made = r->CreateBuffer(b.get(), bytes.GetData(), bytes.GetDataSize(), type, usage);
		    // Must follow CreateBuffer, which reads from these bytes: once kept, the storage can
		    // be taken by another thread and overwritten by the next copy.
		    s->Keep(std::move(bytes));
		    return made;
	    };
}

} // namespace

// A call that first lets go of the buffers held for the draws queued before it, which have run by
// then: so that a result, once ready, finds them held as they were before those draws.
template <class F> struct AfterDraws {
	// References taken over from the front. They travel inside the call because only its place in
	// the queue proves that the draws relying on them are done.
	RendererAsync::DrawSources sources;
	F f;
	auto operator()() {
		// Cleared before f rather than by the destructor, because a future may become ready as
		// soon as f returns, when this object still exists.
		sources = {};
		return f();
	}
};

// Has two paths. With no draw buffers held, f is queued as it is; otherwise it is wrapped in
// AfterDraws, so that the held references are released on the worker, behind the draws that use
// them.
template <class R, class F> future<R> RendererAsync::Queue(F f) {
	// A relaxed load is enough: a thread sees its own earlier store, so a call made after a draw
	// on the same thread cannot miss it. Draws from another thread have no set order to this call
	// unless the callers arrange one.
	if (!keeps_draw_sources.load(std::memory_order_relaxed))
		return worker_front<Renderer>::Queue<R>(renderer, std::move(f));
	future<R> result;
	{
		// Taking the references and appending the call must be one step. Otherwise another thread
		// could find its buffers still held, then append its unheld draw behind the call that
		// releases them.
		std::lock_guard<spin_lock> held(draw_lock);
		// The lambda builds the call only when Append wants it. The code below relies on this:
		// when Append returns false, f has not been moved away and the front still holds its
		// buffers.
		if (worker_front<Renderer>::Append(renderer, [&] {
			    return worker_front<Renderer>::NewQueued(renderer, AfterDraws<F>{TakeDrawSources(), std::move(f)},
			                                             result);
		    }))
			return result;
	}
	// Runs at once here: the queued draws keep their buffers.
	detail::complete_with(result, std::move(f));
	return result;
}

// Follows the same two paths as Queue, with the same locking, but creates no future, so a caller
// who needs to know when the call has run queues a Fence after it.
template <class F> void RendererAsync::Post(F f) {
	if (!keeps_draw_sources.load(std::memory_order_relaxed)) {
		worker_front<Renderer>::Post(renderer, std::move(f));
		return;
	}
	{
		std::lock_guard<spin_lock> held(draw_lock);
		if (worker_front<Renderer>::Append(renderer, [&] {
			    return worker_front<Renderer>::NewPosted(renderer, AfterDraws<F>{TakeDrawSources(), std::move(f)});
		    }))
			return;
	}
	// Reached with draw_lock released, so other threads do not spin on it while f runs.
	f();
}

// The caller holds draw_lock, except in the destructor, where no other thread may use the front
// any more.
RendererAsync::DrawSources RendererAsync::TakeDrawSources() {
	keeps_draw_sources.store(false, std::memory_order_relaxed);
	// The explicit move matters because draw_sources is a member: a plain return would copy it and
	// leave the front holding both buffers.
	return std::move(draw_sources);
}

BinaryBlob RendererAsync::CopyStorage::Take() {
	BinaryBlob taken;
	{
		std::lock_guard<spin_lock> held(lock);
		taken = std::move(kept);
	}
	// Done after the lock is released, so that the spin lock covers no more than a move. The
	// storage belongs to this caller alone by now.
	taken.Reset();
	return taken;
}

void RendererAsync::CopyStorage::Keep(BinaryBlob &&bytes) {
	// The limit is 32 << 20 = 33554432 bytes: a blob of exactly that capacity is kept, while one
	// of 40 MB is left untouched with its owner and freed there.
	if (bytes.GetCapacity() > largest_kept)
		return;
	// What was kept before is freed outside the lock.
	BinaryBlob dropped = std::move(bytes);
	// Declared after dropped and so destroyed before it: the lock is released first, and only then
	// does dropped free the storage it received in the swap. There is one slot, so of two copies
	// handed back in a row the later one stays.
	std::lock_guard<spin_lock> held(lock);
	std::swap(kept, dropped);
}

// The renderer must not be null, as it is used at once. For a renderer settled on worker 2, asking
// for worker 2 passes, while asking for 0 logs an error and leaves the affinity at 2; the front is
// still built and usable.
RendererAsync::RendererAsync(Renderer *renderer, uint8_t affinity) : renderer(renderer), copies(new CopyStorage) {
	// An open renderer's graphics context lives on the worker that opened it: sending its calls to
	// another worker would run GL there without a context.
	if (renderer->IsWorkerSettled() && affinity != renderer->GetWorkerAffinity()) {
		error(format("The renderer is open on worker %1: its front stays there")
		          .arg(int(renderer->GetWorkerAffinity()))
		          .c_str());
		return;
	}
	renderer->SetWorkerAffinity(affinity);
}

namespace {

// The front's last call, which holds the renderer and the buffers of draws queued without
// references of their own until they have run.
class last_call final : public bound_calls::call {
public:
	last_call(const shared_ptr<Renderer> &renderer, RendererAsync::DrawSources &&sources)
	    : call(Handler<last_call>), renderer(renderer), sources(std::move(sources)) {}
	int Affinity() const { return renderer->GetTaskAffinity(); }
	void Invoke() { renderer->EnterBoundWorker(); }

private:
	// Declared before sources, so it is destroyed after them: the buffers are let go while the
	// renderer is still held.
	shared_ptr<Renderer> renderer;
	RendererAsync::DrawSources sources;
};

} // namespace

RendererAsync::~RendererAsync() {
	// With nothing held there is no unheld draw left to cover, since the call that took the
	// buffers was queued behind those draws and the other calls hold what they use themselves.
	if (!keeps_draw_sources.load())
		return;
	// Queued even on the rendering worker itself, where calls otherwise run at once: draws made
	// from another thread may still wait there. Without workers nothing waits.
	task_system *tasks = GetTaskSystem();
	// Without workers the draws ran inside DrawBuffers, so the members can simply release the
	// buffers as the front is destroyed.
	if (tasks && tasks->GetWorkerCount() != 0)
		bound_calls::Append(*tasks, new last_call(renderer, TakeDrawSources()), renderer->GetBoundRoute(),
		                    renderer->GetTaskAffinity());
}

future<bool> RendererAsync::Open(uint32_t width, uint32_t height, int8_t bits_per_pixel,
                                 vx::Window::Visibility visibility, vx::Window::Handle handle, bool debug) {
	// From here on the renderer's worker is settled, though the opening has not run yet.
	renderer->CountQueuedOpen(1);
	// The arguments are captured by value, and r keeps the renderer alive even if the front is
	// gone before the opening runs.
	return Queue<bool>([r = renderer, width, height, bits_per_pixel, visibility, handle, debug] {
		const bool opened = r->Open(width, height, bits_per_pixel, visibility, handle, debug);
		// Undone only after Open has returned, and whether or not it succeeded, so that each count
		// of 1 added on the calling thread is matched once.
		r->CountQueuedOpen(-1);
		return opened;
	});
}

future<void> RendererAsync::Close() {
	return Queue<void>([r = renderer] { r->Close(); });
}

future<bool> RendererAsync::Retire() {
	return Queue<bool>([r = renderer] { return r->Retire(); });
}

future<uint32_t> RendererAsync::PurgeCache() {
	return Queue<uint32_t>([r = renderer] { return r->PurgeCache(); });
}

void RendererAsync::RefreshCacheEntry(const char *name) {
	// Captures a string object instead of the caller's pointer, which may no longer be valid when
	// the call runs.
	Post([r = renderer, name = string(text_or_empty(name))] { r->RefreshCacheEntry(name.text()); });
}

void RendererAsync::SetFillMode(Renderer::FillMode mode) {
	Post([r = renderer, mode] { r->SetFillMode(mode); });
}

void RendererAsync::SetCullFunc(Renderer::CullFunc func) {
	Post([r = renderer, func] { r->SetCullFunc(func); });
}

void RendererAsync::EnableCulling(bool enable) {
	Post([r = renderer, enable] { r->EnableCulling(enable); });
}

void RendererAsync::EnableDepthTest(bool enable) {
	Post([r = renderer, enable] { r->EnableDepthTest(enable); });
}

void RendererAsync::EnableDepthWrite(bool enable) {
	Post([r = renderer, enable] { r->EnableDepthWrite(enable); });
}

void RendererAsync::EnableBlending(bool enable) {
	Post([r = renderer, enable] { r->EnableBlending(enable); });
}

void RendererAsync::EnableAlphaToCoverage(bool enable) {
	Post([r = renderer, enable] { r->EnableAlphaToCoverage(enable); });
}

void RendererAsync::SetVSync(bool enable) {
	Post([r = renderer, enable] { r->SetVSync(enable); });
}

void RendererAsync::SetDepthFunc(Renderer::DepthFunc func) {
	Post([r = renderer, func] { r->SetDepthFunc(func); });
}

void RendererAsync::SetBlendFunc(Renderer::BlendFunc source, Renderer::BlendFunc destination) {
	Post([r = renderer, source, destination] { r->SetBlendFunc(source, destination); });
}

void RendererAsync::SetDefaultStates() {
	Post([r = renderer] { r->SetDefaultStates(); });
}

void RendererAsync::SetIdentityMatrices() {
	Post([r = renderer] { r->SetIdentityMatrices(); });
}

void RendererAsync::Set2DMatrices(bool y_up) {
	Post([r = renderer, y_up] { r->Set2DMatrices(y_up); });
}

void RendererAsync::SetViewMatrix(const Matrix4 &m) {
	// The parameter is a reference, but capturing it by copy stores the matrix itself, so the
	// caller may change its own straight away.
	Post([r = renderer, m] { r->SetViewMatrix(m); });
}

void RendererAsync::SetWorldMatrix(const Matrix4 &m) {
	Post([r = renderer, m] { r->SetWorldMatrix(m); });
}

void RendererAsync::SetProjectionMatrix(const Matrix44 &m) {
	Post([r = renderer, m] { r->SetProjectionMatrix(m); });
}

// The matrix getters read on the worker, so the answer reflects the setters queued before them.
// Waiting for the future means waiting for that whole backlog, which makes a getter in the middle
// of a frame costly.
future<Matrix4> RendererAsync::GetViewMatrix() {
	return Queue<Matrix4>([r = renderer] { return r->GetViewMatrix(); });
}

future<Matrix4> RendererAsync::GetInverseViewMatrix() {
	return Queue<Matrix4>([r = renderer] { return r->GetInverseViewMatrix(); });
}

future<Matrix4> RendererAsync::GetWorldMatrix() {
	return Queue<Matrix4>([r = renderer] { return r->GetWorldMatrix(); });
}

future<Matrix4> RendererAsync::GetInverseWorldMatrix() {
	return Queue<Matrix4>([r = renderer] { return r->GetInverseWorldMatrix(); });
}

future<Matrix44> RendererAsync::GetProjectionMatrix() {
	return Queue<Matrix44>([r = renderer] { return r->GetProjectionMatrix(); });
}

void RendererAsync::ClearClippingPlane() {
	Post([r = renderer] { r->ClearClippingPlane(); });
}

void RendererAsync::SetClippingPlane(const Vector3 &point, const Vector3 &normal) {
	Post([r = renderer, point, normal] { r->SetClippingPlane(point, normal); });
}

void RendererAsync::ClearClippingRect() {
	Post([r = renderer] { r->ClearClippingRect(); });
}

void RendererAsync::SetClippingRect(const fRect &rect) {
	Post([r = renderer, rect] { r->SetClippingRect(rect); });
}

future<fRect> RendererAsync::GetClippingRect() {
	return Queue<fRect>([r = renderer] { return r->GetClippingRect(); });
}

void RendererAsync::SetViewport(const fRect &rect) {
	Post([r = renderer, rect] { r->SetViewport(rect); });
}

future<fRect> RendererAsync::GetViewport() {
	return Queue<fRect>([r = renderer] { return r->GetViewport(); });
}

future<Vector2> RendererAsync::GetAspectRatio() {
	return Queue<Vector2>([r = renderer] { return r->GetAspectRatio(); });
}

void RendererAsync::Clear(const Color &color, float depth, Renderer::ClearFunction function) {
	Post([r = renderer, color, depth, function] { r->Clear(color, depth, function); });
}

void RendererAsync::DrawFrame() {
	Post([r = renderer] { r->DrawFrame(); });
}

uint32_t RendererAsync::GetQueuedCallCount() const {
	task_system *tasks = GetTaskSystem();
	const uint8_t affinity = renderer->GetWorkerAffinity();
	// Covers both an unset affinity (0xFF) and an index past the last worker, for which there is
	// no queue to ask.
	if (!tasks || affinity == any_worker || affinity >= tasks->GetWorkerCount())
		return 0;
	// The drain tasks that wait for their batches are no calls of their own.
	const uint32_t queued = tasks->GetWorkerQueueLength(affinity);
	const uint32_t drains = bound_calls::GetQueuedDrains(*tasks, affinity);
	// With 10 waiting calls, 5 queued tasks and 2 drains among them, this gives 10 + 3 = 13. The
	// counts are read one after another while the worker runs, so drains can exceed queued; the
	// test then gives 0 where the unsigned subtraction would wrap to a huge number.
	return bound_calls::GetWaitingCalls(*tasks, affinity) + (queued > drains ? queued - drains : 0);
}

void RendererAsync::ShowFrame() {
	Post([r = renderer] { r->ShowFrame(); });
	// The frame just posted may be in the count. 64 waiting calls pass and 65 synchronise, which
	// slows a caller that runs ahead of the worker but does not empty the queue.
	if (GetQueuedCallCount() > max_queued_calls) {
		debug("The rendering thread task queue is too large, forcing synchronization");
		Sync();
	}
}

future<void> RendererAsync::Fence() {
	// The empty call goes through Queue like any other, so it also releases the buffers held for
	// earlier draws.
	return Queue<void>([] {});
}

void RendererAsync::Sync() {
	// The highest priority overtakes the waiting calls: this waits for the running call only.
	task_system *tasks = GetTaskSystem();
	// Goes to QueueCall directly instead of through Queue. It must not take the held draw buffers,
	// because it runs ahead of waiting draws that still need them.
	if (!tasks)
		return;
	// An empty call, which holds the renderer.
	const future<void> done = QueueCall(
	    tasks, [held = renderer] {}, renderer->GetTaskAffinity(), sync_priority);
	// Waits for at most 8 steps of 1 ms. A timeout is only logged and the caller carries on, so a
	// return from here does not prove that the worker is idle.
	if (done.wait_for(sync_steps) != future_ready)
		debug("Timeout while waiting for the rendering thread during synchronization");
}

void RendererAsync::DrawBuffers(uint32_t index_count, Buffer *index_buffer, Buffer *vertex_buffer,
                                const VertexLayout &layout, ValueType index_type, PrimitiveType primitive) {
	// A run of draws takes no reference per draw: the front holds the renderer and the buffers of its
	// last draw for every draw queued with them, and hands the references over to the call that
	// changes them (a draw with other buffers, or any other call), which lets them go where it runs,
	// after those draws. Each count is touched once a run instead of twice a draw on two threads.
	Renderer *const r = renderer.get();
	// Captures raw pointers, which stay valid only because of the references arranged below. The
	// layout is captured by value.
	auto draw = [r, index_count, indices = index_buffer, vertices = vertex_buffer, layout, index_type, primitive] {
		// The buffer's size is known only once the calls before this one have run.
		if (HoldsIndices(*r, index_count, indices, index_type))
			gpu::DrawBuffers(*r, index_count, indices, vertices, layout, index_type, primitive);
	};
	{
		std::lock_guard<spin_lock> held(draw_lock);
		// The flag is tested first because empty draw_sources would compare equal to two null
		// buffers. Take draws with (A, V), (A, V), (B, V) and then SetShader: the first makes the
		// front hold A and V, the second adds no reference, the third carries A and V away and
		// leaves B and V held, and SetShader's call releases those.
		const bool same = keeps_draw_sources.load(std::memory_order_relaxed) &&
		                  draw_sources.indices.get() == index_buffer && draw_sources.vertices.get() == vertex_buffer;
		if (same ? worker_front<Renderer>::Append(renderer,
		                                          [&] { return worker_front<Renderer>::NewPostedUnheld(*r, draw); })
		         : worker_front<Renderer>::Append(renderer, [&] {
			           // The draw lets the buffers of the draws before go once it has run.
			           DrawSources before = TakeDrawSources();
			           // Changed only inside the lambda, so that a draw that cannot be queued
			           // leaves the front holding the buffers of the draws still waiting.
			           draw_sources.indices = index_buffer;
			           draw_sources.vertices = vertex_buffer;
			           // TakeDrawSources has just cleared the flag. Without setting it again, the
			           // next call would take the short path and never release these buffers
			           // behind their draws.
			           keeps_draw_sources.store(true, std::memory_order_relaxed);
			           // Here before is released with the closure, after draw has run, unlike in
			           // AfterDraws. No result is waiting on this call, so the later release is
			           // not seen by a caller.
			           return worker_front<Renderer>::NewPostedUnheld(*r,
			                                                          [draw, before = std::move(before)] { draw(); });
		           }))
			return;
	}
	// Runs at once here: the caller holds the buffers meanwhile.
	draw();
}

future<bool> RendererAsync::CaptureFramebuffer(Picture *picture) {
	// The picture is shared, not copied: the worker writes into it, so the caller should leave it
	// alone until the future is ready. A null picture answers false without reaching the renderer.
	return Queue<bool>([r = renderer, p = shared_ptr<Picture>(picture)] { return p && r->CaptureFramebuffer(*p); });
}

// Called directly on the calling thread, so the caller has an object at once to pass to
// CreateBuffer, whose work is queued.
Buffer *RendererAsync::NewBuffer() { return renderer->NewBuffer(); }

future<bool> RendererAsync::CreateBuffer(Buffer *buffer, const void *data, size_t size, Buffer::Type type,
                                         Buffer::Usage usage) {
	if (!data) {
		// Storage of that size without contents.
		return Queue<bool>([r = renderer, b = shared_ptr<Buffer>(buffer), size, type, usage] {
			return r->CreateBuffer(b.get(), nullptr, size, type, usage);
		});
	}
	BinaryBlob copy = CopyBytes(*copies, data, size);
	// If 4096 bytes were asked for and fewer were copied, the buffer is not touched. The false
	// answer is queued too, so it arrives in order with the other calls.
	if (copy.GetDataSize() != size)
		return Queue<bool>([] { return false; });
	return Queue<bool>(CreateBufferWith(renderer, copies, buffer, std::move(copy), type, usage));
}

future<bool> RendererAsync::CreateBuffer(Buffer *buffer, const BinaryBlob &blob, Buffer::Type type,
                                         Buffer::Usage usage) {
	BinaryBlob copy;
	if (!CopyBlob(*copies, blob, copy))
		return Queue<bool>([] { return false; });
	return Queue<bool>(CreateBufferWith(renderer, copies, buffer, std::move(copy), type, usage));
}

future<bool> RendererAsync::UpdateBuffer(Buffer *buffer, const void *data, size_t offset, size_t size) {
	// Null data with a size of 16 copies 0 bytes and is refused below, while a size of 0 passes
	// the test and reaches the renderer with an empty copy.
	BinaryBlob copy = CopyBytes(*copies, data, size);
	// A failed copy (or no data for a count) must not read as an update of fewer bytes.
	if (copy.GetDataSize() != size)
		return Queue<bool>([] { return false; });
	return Queue<bool>(
	    [r = renderer, s = copies, b = shared_ptr<Buffer>(buffer), copy = std::move(copy), offset]() mutable {
		    // The result is stored first because the bytes can be handed back only after the
		    // renderer has read them.
		    const bool updated = r->UpdateBuffer(b.get(), copy.GetData(), offset, copy.GetDataSize());
		    s->Keep(std::move(copy));
		    return updated;
	    });
}

future<size_t> RendererAsync::GetBufferSize(Buffer *buffer) {
	return Queue<size_t>([r = renderer, b = shared_ptr<Buffer>(buffer)] { return size_t(r->GetBufferSize(b.get())); });
}

void RendererAsync::SetIndexSource(Buffer *buffer) {
	Post([r = renderer, b = shared_ptr<Buffer>(buffer)] { r->SetIndexSource(b.get()); });
}

void RendererAsync::SetVertexSource(Buffer *buffer, const VertexLayout &layout) {
	Post([r = renderer, b = shared_ptr<Buffer>(buffer), layout] { r->SetVertexSource(b.get(), layout); });
}

future<void *> RendererAsync::MapBuffer(Buffer *buffer) {
	// The reference taken here ends with the call, so the caller keeps its own to the buffer while
	// it writes to the mapped storage.
	return Queue<void *>([r = renderer, b = shared_ptr<Buffer>(buffer)] { return r->MapBuffer(b.get()); });
}

void RendererAsync::UnmapBuffer(Buffer *buffer) {
	Post([r = renderer, b = shared_ptr<Buffer>(buffer)] { r->UnmapBuffer(b.get()); });
}

void RendererAsync::FreeBuffer(Buffer *buffer) {
	// As a call that is no draw, this first lets go of the references the front held for earlier
	// draws, then frees the buffer.
	Post([r = renderer, b = shared_ptr<Buffer>(buffer)] { r->FreeBuffer(b.get()); });
}

shared_ptr<Shader> RendererAsync::LoadShader(const char *path, bool) { return renderer->LoadShader(path, true); }

future<shared_ptr<Shader>> RendererAsync::GetShader() {
	// The shared_ptr is made on the worker, so the reference is taken before a later queued call
	// can free the shader.
	return Queue<shared_ptr<Shader>>([r = renderer] { return shared_ptr<Shader>(r->GetShader()); });
}

future<bool> RendererAsync::SetShader(Shader *shader) {
	return Queue<bool>([r = renderer, s = shared_ptr<Shader>(shader)] { return r->SetShader(s.get()); });
}

void RendererAsync::FreeShader(Shader *shader) {
	Post([r = renderer, s = shared_ptr<Shader>(shader)] { r->FreeShader(s.get()); });
}

void RendererAsync::SetShaderValue(const char *name, int32_t value) {
	// The variable is looked up when the call runs, not when it is queued, so a SetShader queued
	// earlier has taken effect by then. The pointer passed on refers to the closure's own copy of
	// the value.
	Post([r = renderer, name = string(text_or_empty(name)), value] {
		r->SetShaderInt(r->GetShaderVariable(name.text()), &value, 1);
	});
}

// The argument's type picks the overload: 1 goes to SetShaderInt and 1.0f to SetShaderFloat, so
// the literal has to match the type of the shader variable.
void RendererAsync::SetShaderValue(const char *name, float value) {
	Post([r = renderer, name = string(text_or_empty(name)), value] {
		r->SetShaderFloat(r->GetShaderVariable(name.text()), &value, 1);
	});
}

void RendererAsync::SetShaderValue(const char *name, const Matrix3 &value) {
	Post([r = renderer, name = string(text_or_empty(name)), value] {
		r->SetShaderMatrix3(r->GetShaderVariable(name.text()), &value, 1);
	});
}

void RendererAsync::SetShaderValue(const char *name, const Matrix4 &value) {
	Post([r = renderer, name = string(text_or_empty(name)), value] {
		r->SetShaderMatrix4(r->GetShaderVariable(name.text()), &value, 1);
	});
}

void RendererAsync::SetShaderTexture(const char *name, Texture *texture) {
	Post([r = renderer, name = string(text_or_empty(name)), t = shared_ptr<Texture>(texture)] {
		r->SetShaderTexture(r->GetShaderVariable(name.text()), t.get());
	});
}

Texture *RendererAsync::NewTexture(const char *name) { return renderer->NewTexture(name); }

shared_ptr<Texture> RendererAsync::LoadTexture(const char *path, bool) { return renderer->LoadTexture(path, true); }

future<bool> RendererAsync::CreateTexture(Texture *texture, int32_t width, int32_t height, Texture::Format format,
                                          Texture::AA aa, Texture::Usage usage, bool mipmapped) {
	const TextureConfig config{format, aa, usage, mipmapped};
	return Queue<bool>([r = renderer, t = shared_ptr<Texture>(texture), width, height, config] {
		// The null pointer and 0 stand for no initial contents; the picture overload below
		// supplies them.
		return r->CreateTexture(t.get(), nullptr, 0, width, height, config.format, config.aa, config.usage,
		                        config.mipmapped);
	});
}

future<bool> RendererAsync::CreateTexture(Texture *texture, Picture *picture, Texture::Usage usage, bool mipmapped) {
	// The picture's pixels are read when the call runs, so it should not be changed before the
	// future is ready. A null picture answers false.
	return Queue<bool>([r = renderer, t = shared_ptr<Texture>(texture), p = shared_ptr<Picture>(picture), usage,
	                    mipmapped] { return p && r->CreateTexture(t.get(), *p, usage, mipmapped); });
}

future<bool> RendererAsync::CaptureTexture(Texture *texture, Picture *picture) {
	return Queue<bool>([r = renderer, t = shared_ptr<Texture>(texture), p = shared_ptr<Picture>(picture)] {
		return p && r->CaptureTexture(t.get(), *p);
	});
}

void RendererAsync::BlitTexture(Texture *texture, const BinaryBlob *data, uint32_t width, uint32_t height, uint32_t x,
                                uint32_t y) {
	if (!data) {
		error("BlitTexture needs data");
		return;
	}
	BinaryBlob copy;
	// CopyBlob has logged the error. The whole blit is dropped, as there is no future through
	// which to report it.
	if (!CopyBlob(*copies, *data, copy))
		return;
	Post([r = renderer, s = copies, t = shared_ptr<Texture>(texture), copy = std::move(copy), width, height, x,
	      y]() mutable {
		r->BlitTexture(t.get(), copy.GetData(), copy.GetDataSize(), width, height, x, y);
		s->Keep(std::move(copy));
	});
}

void RendererAsync::BlitTextureBackground(Texture *texture, const BinaryBlob *data, uint32_t width, uint32_t height,
                                          uint32_t x, uint32_t y, int flags) {
	if (!texture || !data) {
		error("BlitTextureBackground needs a texture and data");
		return;
	}
	BinaryBlob copy;
	if (!CopyBlob(*copies, *data, copy))
		return;
	// Queued rather than handed over here: the texture may still wait for its creation, and the
	// hand-over touches the rendering worker's texture units. The renderer copies the bytes it
	// keeps, so this copy may go with the call.
	flags &= ~int(Renderer::BlitTextureBackgroundNoDataCopy);
	Post([r = renderer, s = copies, t = shared_ptr<Texture>(texture), copy = std::move(copy), width, height, x, y,
	      flags]() mutable {
		r->BlitTextureBackground(t.get(), copy.GetData(), copy.GetDataSize(), width, height, x, y, flags);
		// The storage may be reused at once only because the no-copy flag was cleared above. With
		// it set, the next copy could overwrite bytes that the background upload is still reading.
		s->Keep(std::move(copy));
	});
}

void RendererAsync::ResizeTexture(Texture *texture, uint32_t width, uint32_t height) {
	Post([r = renderer, t = shared_ptr<Texture>(texture), width, height] { r->ResizeTexture(t.get(), width, height); });
}

void RendererAsync::GenerateTextureMipmap(Texture *texture) {
	Post([r = renderer, t = shared_ptr<Texture>(texture)] { r->GenerateTextureMipmap(t.get()); });
}

void RendererAsync::ConfigureTextureAsShadowMap(Texture *texture) {
	Post([r = renderer, t = shared_ptr<Texture>(texture)] { r->ConfigureTextureAsShadowMap(t.get()); });
}

void RendererAsync::FreeTexture(Texture *texture) {
	Post([r = renderer, t = shared_ptr<Texture>(texture)] { r->FreeTexture(t.get()); });
}

RenderTarget *RendererAsync::NewRenderTarget() { return renderer->NewRenderTarget(); }

future<bool> RendererAsync::CreateRenderTarget(RenderTarget *target) {
	return Queue<bool>([r = renderer, t = shared_ptr<RenderTarget>(target)] { return r->CreateRenderTarget(t.get()); });
}

void RendererAsync::SetRenderTarget(RenderTarget *target) {
	Post([r = renderer, t = shared_ptr<RenderTarget>(target)] { r->SetRenderTarget(t.get()); });
}

future<bool> RendererAsync::CheckRenderTarget() {
	return Queue<bool>([r = renderer] { return r->CheckRenderTarget(); });
}

void RendererAsync::SetRenderTargetColorTexture(RenderTarget *target, Texture *texture) {
	// Target and texture are both held until the call has run, so either may be dropped by the
	// caller right after this returns.
	Post([r = renderer, rt = shared_ptr<RenderTarget>(target), t = shared_ptr<Texture>(texture)] {
		r->SetRenderTargetColorTexture(rt.get(), t.get());
	});
}

void RendererAsync::SetRenderTargetDepthTexture(RenderTarget *target, Texture *texture) {
	Post([r = renderer, rt = shared_ptr<RenderTarget>(target), t = shared_ptr<Texture>(texture)] {
		r->SetRenderTargetDepthTexture(rt.get(), t.get());
	});
}

void RendererAsync::BlitRenderTarget(RenderTarget *source, RenderTarget *destination, const iRect &source_rect,
                                     const iRect &destination_rect, bool color, bool depth) {
	Post([r = renderer, s = shared_ptr<RenderTarget>(source), d = shared_ptr<RenderTarget>(destination), source_rect,
	      destination_rect, color,
	      depth] { r->BlitRenderTarget(s.get(), d.get(), source_rect, destination_rect, color, depth); });
}

void RendererAsync::FreeRenderTarget(RenderTarget *target) {
	Post([r = renderer, t = shared_ptr<RenderTarget>(target)] { r->FreeRenderTarget(t.get()); });
}

void RendererAsync::ReadRenderTargetColorPixels(RenderTarget *target, Picture *picture, const iRect &rect) {
	// With nothing to read from or write into, no call is queued.
	if (!target || !picture)
		return;
	Post([r = renderer, t = shared_ptr<RenderTarget>(target), p = shared_ptr<Picture>(picture), rect] {
		// The gpu:: prefix is needed: without it the name would find this class's own method
		// instead of the free function. No future tells when the picture is filled, so a caller
		// queues a Fence and waits for that.
		gpu::ReadRenderTargetColorPixels(*r, t.get(), *p, rect);
	});
}

Window *RendererAsync::NewOutputWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel,
                                       vx::Window::Visibility visibility, vx::Window::Handle handle) {
	// Blocks until the worker has run everything queued before it and then this call. On the
	// rendering worker itself the call runs at once, so get() does not wait for its own thread.
	return Queue<Window *>([r = renderer, width, height, bits_per_pixel, visibility, handle] {
		       return r->NewOutputWindow(width, height, bits_per_pixel, visibility, handle);
	       })
	    .get();
}

Window *RendererAsync::GetDefaultOutputWindow() {
	return Queue<Window *>([r = renderer] { return r->GetDefaultOutputWindow(); }).get();
}

Window *RendererAsync::GetCurrentOutputWindow() {
	return Queue<Window *>([r = renderer] { return r->GetCurrentOutputWindow(); }).get();
}

Window *RendererAsync::GetOutputWindow(const void *handle) {
	// The cast only drops const to suit the renderer's parameter; the handle is passed on as a
	// value and not dereferenced here.
	return Queue<Window *>([r = renderer, h = const_cast<void *>(handle)] { return r->GetOutputWindow(h); }).get();
}

void RendererAsync::SetOutputWindow(Window *window) {
	// A null window, the default, is captured as an empty pointer and reaches the renderer as
	// null.
	Post([r = renderer, w = shared_ptr<Window>(window)] { r->SetOutputWindow(w.get()); });
}

void RendererAsync::UpdateOutputWindow(Window *window) {
	Post([r = renderer, w = shared_ptr<Window>(window)] { r->UpdateOutputWindow(w.get()); });
}

void RendererAsync::FreeOutputWindow(Window *window) {
	Post([r = renderer, w = shared_ptr<Window>(window)] { r->FreeOutputWindow(w.get()); });
}

} // namespace vx::gpu
