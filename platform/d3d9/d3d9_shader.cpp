// Vertex and pixel shaders: the decoded blob; the backend compiles the GLSL.
#include "platform/d3d9/d3d9_internal.h"

namespace d3d9 {

template <class I>
Shader<I>::Shader(Device* device, D3D9ShaderInfo info_)
    : Object<I>(device), info(std::move(info_)) {}

template <class I>
Shader<I>::~Shader() {
    this->device_->backend().shaderDestroyed(*this);
}

template class Shader<IDirect3DVertexShader9>;
template class Shader<IDirect3DPixelShader9>;

}  // namespace d3d9
