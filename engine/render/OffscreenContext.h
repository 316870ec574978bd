// A GLES 3 context without a window (EGL surfaceless, Mesa's llvmpipe when there is no GPU) rendering into
// a framebuffer object: for render tests, benchmarks and screenshots on machines with no display. Native
// only.
#pragma once

#include <memory>
#include <string>

namespace wh::render {

class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and a width x height colour + depth target and makes both current.
    bool Create(int width, int height);
    bool Valid() const;
    const std::string& Error() const { return _error; }
    // The GL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string RendererName() const;
    void Finish() const; // waits for the GPU (for timing)

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _error;
};

} // namespace wh::render
