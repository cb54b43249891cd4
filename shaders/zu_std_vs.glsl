// The standard shader, vertex stage. One variant per shader profile: the
// ZUD_PROF_ (global settings) and ZUD_OPT_ / ZUD_USER_PROFILE (profile)
// defines choose what is compiled. zu_std_ps.glsl is the pixel stage;
// zu_std_shared.glsl, put in front of both, holds the version, the default
// variant's option values, the shared shorthands, the uniform records and
// the helpers both stages use.
//
// Conventions: points and normals are row vectors (p * M); view space looks
// down -z. A texture matrix holds its translation in row 2, so a coordinate
// pair (s, t) is transformed as (s, t, 1, 0) * u_TextureMatrix[stage], the
// stage being the map's sampler index (its ZUD_OPT_TEX_ define).
//
// Vertex lighting (LIGHTING), per light that is lit and not computed per
// pixel, with L the direction to the light, N the view normal and
// V = normalize(-position):
//   diffuse  += att * max(N.L, 0) * light.diffuse * material.diffuse
//   ambient  += att * light.ambient * material.ambient    (LIGHT_AMBIENT)
//   specular += att * max(N.H, 0)^shininess * light.specular * material.specular,
//               H = normalize(L + V), only where N.L > 0 (SPECULAR)
// The colour starts from u_FrontLightModelProduct (the scene ambient times
// the material ambient plus the emission; the pixel stage adds it instead
// when some lights are per pixel) and is clamped to 0..1. Alpha is the
// material diffuse alpha. The vertex colour 0 (VTX_COLOR) multiplies the
// material diffuse; unlit, the colour is that diffuse.
// Attenuation: parallel lights 1. Point and spot lights: with
// POINTLIGHT_DISTATTEN / SPOTLIGHT_DISTATTEN 1 / (c + l d + q d^2) of the
// light's attenuation members, else the fall-off ramp
// clamp((end - d) * scale, 0, 1) of the fall-off arrays. Spot lights also take
// the cone clamp((spotCosCutoff - cos a) * angleScale, 0, 1) ^ spotExponent,
// a the angle from the spot direction; the angle scale is taken as
// -min(|scale|, 1e30), so equal inner and outer angles (a scale of 1 / 0)
// give a hard-edged cone. Infinite fall-off and fog scales (equal distances)
// are clamped to +-1e30 first: 0 * scale stays 0 and no NaN reaches a pixel.
// Specular: VTX_SPECULAR 1 adds it to the colour before texturing; 0 keeps
// it apart and the pixel stage adds it after texturing.
// Two-sided lighting lights the back with the normal reversed; the pixel
// stage picks the side.
// Fog amount (0 none): FOG_MODEL 1 (and any other non-zero value) linear,
// (1 - clamp((end - d) * scale, 0, 1)) * density; 2 exponential,
// 1 - exp(-density d); 3 squared, 1 - exp(-(density d)^2). d is the view
// depth, or the view distance with DISTANCE_FOG. FRAG_FOG computes it per pixel.
// Normals: NORMALIZE_VTX_NORMAL normalises the view normal; otherwise
// RESCALE_NORMAL divides it by the scale of the normal matrix's first row.
// Without a vertex normal N is (0, 0, 1) in view space.
// Skinning: VTX_TFM_MODE 1 blends bones 0-3 by the three stored weights and
// a fourth of 1 minus their sum (NO_SCALE_ENVELOPE: a fourth of 0, the
// weights used as stored); mode 2 takes the bones from the blend indices.
// Generated coordinates: set -1 the sphere map of the view reflection
// (x, y in -1 .. 1, y up), set -2 the view normal's x, y; -3 gives (0, 0).
// Tangent frame (TANGENT_SPACE): tangent (reversed with VTX_REVERSE_TANGENT),
// binormal read or, with CALC_VTX_BINORMAL, cross(normal, tangent). With
// VTX_OBJECT_SPACE_NORMAL the normal map holds object-space normals and the
// frame is the normal matrix's rows.

// ---- uniforms ----
#if ZUD_OPT_VTX_TFM_MODE == 0
uniform mat4 u_ModelViewMatrix;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ModelViewProjectionMatrix;
#else
uniform mat4 u_ModelViewBoneMatrix[16];
uniform mat3 u_ModelViewBoneNormalMatrix[16];
uniform mat4 u_ProjectionMatrix;
#endif
#if ZUD_OPT_MAX_TEXMAP > 0
uniform mat4 u_TextureMatrix[ZUD_OPT_MAX_TEXMAP];
#endif
uniform ZuMaterial u_FrontMaterial;
#if ZUD_OPT_LIGHTING && !ZUD_OPT_FRAG_LIGHTING
uniform vec4 u_FrontLightModelProduct;
#endif
#if ZU_VERTEX_FOG
uniform ZuFog u_Fog;
#endif
#if ZU_MAX_LIGHT > 0
uniform ZuLight u_LightSource[ZU_MAX_LIGHT];
#endif
uniform int u_NumParallelLight;
uniform int u_NumPointLight;
uniform int u_NumSpotLight;
#if ZUD_PROF_MAX_POINT_LIGHT > 0
uniform float u_PointLightFallOffEnd[ZUD_PROF_MAX_POINT_LIGHT];
uniform float u_PointLightFallOffScale[ZUD_PROF_MAX_POINT_LIGHT];
#endif
#if ZUD_PROF_MAX_SPOT_LIGHT > 0
uniform float u_SpotLightFallOffEnd[ZUD_PROF_MAX_SPOT_LIGHT];
uniform float u_SpotLightFallOffScale[ZUD_PROF_MAX_SPOT_LIGHT];
uniform float u_SpotLightAngleScale[ZUD_PROF_MAX_SPOT_LIGHT];
#endif

// ---- vertex inputs (fixed locations of the layer) ----
layout(location = 0) in vec4 a_Position;
#if ZUD_OPT_VTX_TFM_MODE != 0
layout(location = 1) in vec3 a_BlendWeight;
#endif
#if ZUD_OPT_VTX_TFM_MODE == 2
layout(location = 2) in vec4 a_BlendIndices;
#endif
#if ZUD_OPT_VTX_NORMAL
layout(location = 3) in vec3 a_Normal;
#endif
#if ZUD_OPT_VTX_COLOR
layout(location = 4) in vec4 a_Color0;
#endif
#if ZUD_OPT_VTX_COLOR_SPECULAR
layout(location = 5) in vec4 a_Color1;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 0
layout(location = 6) in vec2 a_TexCoord0;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 1
layout(location = 7) in vec2 a_TexCoord1;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 2
layout(location = 8) in vec2 a_TexCoord2;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 3
layout(location = 9) in vec2 a_TexCoord3;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 4
layout(location = 10) in vec2 a_TexCoord4;
#endif
#if ZUD_OPT_TANGENT_SPACE && !ZUD_OPT_VTX_OBJECT_SPACE_NORMAL
layout(location = 14) in vec3 a_Tangent;
#if !ZUD_PROF_CALC_VTX_BINORMAL
layout(location = 15) in vec3 a_Binormal;
#endif
#endif

// ---- outputs ----
out vec4 v_Color;
#if ZU_TWOSIDED
out vec4 v_BackColor;
#endif
#if ZU_SEPARATE_SPECULAR
out vec3 v_Specular;
#if ZU_TWOSIDED
out vec3 v_BackSpecular;
#endif
#endif
#if ZUD_OPT_VTX_COLOR_SPECULAR
out vec3 v_Color1;
#endif
// Texture coordinates, two maps per output (single outputs: the layer
// reads each pixel input on its own).
#if ZU_COORD_VEC4S > 0
out vec4 v_TexCoord0;
#endif
#if ZU_COORD_VEC4S > 1
out vec4 v_TexCoord1;
#endif
#if ZU_COORD_VEC4S > 2
out vec4 v_TexCoord2;
#endif
#if ZU_COORD_VEC4S > 3
out vec4 v_TexCoord3;
#endif
#if ZU_COORD_VEC4S > 4
out vec4 v_TexCoord4;
#endif
#if ZU_COORD_VEC4S > 5
out vec4 v_TexCoord5;
#endif
#if ZU_COORD_VEC4S > 6
out vec4 v_TexCoord6;
#endif
#if ZU_COORD_VEC4S > 7
out vec4 v_TexCoord7;
#endif
#if ZU_COORD_VEC4S > 8
out vec4 v_TexCoord8;
#endif
#if ZU_COORD_VEC4S > 9
out vec4 v_TexCoord9;
#endif
#if ZU_VERTEX_FOG
out float v_Fog;
#endif
#if ZU_VIEW_VARYINGS
out vec3 v_ViewPosition;
out vec3 v_ViewNormal;
#endif
#if ZU_FRAME_VARYINGS
out vec3 v_ViewTangent;
out vec3 v_ViewBinormal;
#endif
#if ZU_PIXEL_LIGHTS
flat out ivec2 v_LightCounts;
#endif

#if ZU_LIT
// Adds one light's terms at view position p with normal n.
void zuAddLight(int index, float att, vec3 toLight, vec3 n, vec3 p, vec4 diffuse,
                inout vec3 colour, inout vec3 specular) {
    ZuLight light = u_LightSource[index];
    float nl = dot(n, toLight);
#if ZUD_PROF_LIGHT_AMBIENT
    colour += att * light.ambient.rgb * u_FrontMaterial.ambient.rgb;
#endif
    if (nl <= 0.0)
        return;
    colour += att * nl * light.diffuse.rgb * diffuse.rgb;
#if ZUD_OPT_SPECULAR
    vec3 h = normalize(toLight + normalize(-p));
    float nh = max(dot(n, h), 0.0);
    float shine = nh > 0.0 ? pow(nh, max(u_FrontMaterial.shininess, 0.0)) : 0.0;
    specular += att * shine * light.specular.rgb * u_FrontMaterial.specular.rgb;
#endif
}

// Every vertex-lit light on one side of the surface.
void zuLightVertex(vec3 n, vec3 p, vec4 diffuse, out vec3 colour, out vec3 specular) {
    colour = vec3(0.0);
    specular = vec3(0.0);
    for (int i = ZU_FRAG_PARALLEL; i < ZUD_PROF_MAX_PARALLEL_LIGHT; ++i) {
        if (i >= u_NumParallelLight)
            break;
        zuAddLight(i, 1.0, normalize(u_LightSource[i].position.xyz), n, p, diffuse, colour, specular);
    }
#if ZUD_PROF_MAX_POINT_LIGHT > 0
    for (int j = ZU_FRAG_POINT; j < ZUD_PROF_MAX_POINT_LIGHT; ++j) {
        if (j >= u_NumPointLight)
            break;
        int index = u_NumParallelLight + j;
        vec3 toLight = u_LightSource[index].position.xyz - p;
        float d = length(toLight);
#if ZUD_PROF_POINTLIGHT_DISTATTEN
        float att = zuDistanceAttenuation(u_LightSource[index], d);
#else
        float att = zuFallOff(u_PointLightFallOffEnd[j], u_PointLightFallOffScale[j], d);
#endif
        zuAddLight(index, att, toLight / max(d, 1e-6), n, p, diffuse, colour, specular);
    }
#endif
#if ZUD_PROF_MAX_SPOT_LIGHT > 0
    for (int k = 0; k < ZUD_PROF_MAX_SPOT_LIGHT; ++k) {
        if (k >= u_NumSpotLight)
            break;
        int index = u_NumParallelLight + u_NumPointLight + k;
        ZuLight light = u_LightSource[index];
        vec3 toLight = light.position.xyz - p;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-6);
#if ZUD_PROF_SPOTLIGHT_DISTATTEN
        float att = zuDistanceAttenuation(light, d);
#else
        float att = zuFallOff(u_SpotLightFallOffEnd[k], u_SpotLightFallOffScale[k], d);
#endif
        float cosAngle = dot(-l, normalize(light.spotDirection.xyz));
        // A positive scale comes only from angles (nearly) equal, 1 / 0: a hard edge.
        float angleScale = -min(abs(u_SpotLightAngleScale[k]), 1e30);
        float cone = clamp((light.spotCosCutoff - cosAngle) * angleScale, 0.0, 1.0);
        cone = cone > 0.0 ? pow(cone, max(light.spotExponent, 1e-6)) : 0.0;
        zuAddLight(index, att * cone, l, n, p, diffuse, colour, specular);
    }
#endif
}
#endif

// The lit (or unlit) colour of one side and its specular term.
vec4 zuSideColour(vec3 n, vec3 p, vec4 diffuse, out vec3 specular) {
    specular = vec3(0.0);
#if ZUD_OPT_LIGHTING
    vec3 colour = vec3(0.0);
#if !ZUD_OPT_FRAG_LIGHTING
    colour = u_FrontLightModelProduct.rgb;
#endif
#if ZU_LIT
    vec3 lit, shine;
    zuLightVertex(n, p, diffuse, lit, shine);
    colour += lit;
    specular = shine;
#endif
#if !ZU_SEPARATE_SPECULAR
    colour += specular;
#endif
    return clamp(vec4(colour, diffuse.a), 0.0, 1.0);
#else
    return clamp(diffuse, 0.0, 1.0);
#endif
}

#if ZUD_OPT_MAX_TEXMAP > 0
vec2 zuVertexSet(int set) {
#if ZUD_OPT_MAX_TEXCOORD > 0
    if (set == 0)
        return a_TexCoord0;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 1
    if (set == 1)
        return a_TexCoord1;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 2
    if (set == 2)
        return a_TexCoord2;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 3
    if (set == 3)
        return a_TexCoord3;
#endif
#if ZUD_OPT_MAX_TEXCOORD > 4
    if (set == 4)
        return a_TexCoord4;
#endif
    return vec2(0.0);
}

// The coordinate pair of a map: its set (or a generated pair) through its stage's matrix.
vec2 zuMapCoord(int set, int stage, vec3 n, vec3 p) {
    vec2 st = vec2(0.0);
    if (set >= 0) {
        st = zuVertexSet(set);
    } else if (set == -1) {
        vec3 r = reflect(normalize(p), n);
        st = r.xy / max(sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0)), 1e-6);
    } else if (set == -2) {
        st = n.xy;
    }
    return (vec4(st, 1.0, 0.0) * u_TextureMatrix[stage]).xy;
}
#endif

void main() {
    // Position and the normal frame in view space.
    vec3 objNormal = vec3(0.0, 0.0, 1.0);
#if ZUD_OPT_VTX_NORMAL
    objNormal = a_Normal;
#endif
    vec4 position = vec4(a_Position.xyz, 1.0);
#if ZUD_OPT_VTX_TFM_MODE == 0
    vec3 p = (position * u_ModelViewMatrix).xyz;
    gl_Position = position * u_ModelViewProjectionMatrix;
    mat3 frameMatrix = mat3(u_ModelViewMatrix);
    mat3 normalMatrix = u_NormalMatrix;
#else
    float w3 = 1.0 - a_BlendWeight.x - a_BlendWeight.y - a_BlendWeight.z;
#if ZUD_PROF_NO_SCALE_ENVELOPE
    w3 = 0.0;
#endif
    vec4 weights = vec4(a_BlendWeight, w3);
#if ZUD_OPT_VTX_TFM_MODE == 2
    ivec4 bones = clamp(ivec4(a_BlendIndices + 0.5), 0, 15);
#else
    ivec4 bones = ivec4(0, 1, 2, 3);
#endif
    mat4 blend = weights.x * u_ModelViewBoneMatrix[bones.x] + weights.y * u_ModelViewBoneMatrix[bones.y] +
                 weights.z * u_ModelViewBoneMatrix[bones.z] + weights.w * u_ModelViewBoneMatrix[bones.w];
    mat3 normalMatrix = weights.x * u_ModelViewBoneNormalMatrix[bones.x] +
                        weights.y * u_ModelViewBoneNormalMatrix[bones.y] +
                        weights.z * u_ModelViewBoneNormalMatrix[bones.z] +
                        weights.w * u_ModelViewBoneNormalMatrix[bones.w];
    vec3 p = (position * blend).xyz;
    gl_Position = vec4(p, 1.0) * u_ProjectionMatrix;
    mat3 frameMatrix = mat3(blend);
#endif

    vec3 n = objNormal * normalMatrix;
#if !ZUD_OPT_VTX_NORMAL
    n = objNormal;  // the view-facing default
#endif
#if ZUD_PROF_NORMALIZE_VTX_NORMAL
    n = normalize(n);
#elif ZUD_PROF_RESCALE_NORMAL
    n /= max(length(vec3(1.0, 0.0, 0.0) * normalMatrix), 1e-6);
#endif

    // Colours.
    vec4 diffuse = u_FrontMaterial.diffuse;
#if ZUD_OPT_VTX_COLOR
    diffuse *= a_Color0;
#endif
    vec3 specular;
    v_Color = zuSideColour(n, p, diffuse, specular);
#if ZU_SEPARATE_SPECULAR
    v_Specular = clamp(specular, 0.0, 1.0);
#endif
#if ZU_TWOSIDED
    vec3 backSpecular;
    v_BackColor = zuSideColour(-n, p, diffuse, backSpecular);
#if ZU_SEPARATE_SPECULAR
    v_BackSpecular = clamp(backSpecular, 0.0, 1.0);
#endif
#endif
#if ZUD_OPT_VTX_COLOR_SPECULAR
    v_Color1 = a_Color1.rgb;
#endif

    // Texture coordinates, two maps per output.
#if ZU_COORD_MAPS > 0
    vec2 coords[ZU_COORD_VEC4S * 2];
    for (int i = 0; i < ZU_COORD_VEC4S * 2; ++i)
        coords[i] = vec2(0.0);
#if ZUD_OPT_TEX_NORMAL >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_NORMAL)] = zuMapCoord(ZUD_OPT_TEXCOORD_NORMAL, ZUD_OPT_TEX_NORMAL, n, p);
#endif
#if ZUD_OPT_TEX_BASE >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_BASE)] = zuMapCoord(ZUD_OPT_TEXCOORD_BASE, ZUD_OPT_TEX_BASE, n, p);
#endif
#if ZUD_OPT_TEX_DECAL >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_DECAL)] = zuMapCoord(ZUD_OPT_TEXCOORD_DECAL, ZUD_OPT_TEX_DECAL, n, p);
#endif
#if ZUD_OPT_TEX_DECAL2 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_DECAL2)] = zuMapCoord(ZUD_OPT_TEXCOORD_DECAL2, ZUD_OPT_TEX_DECAL2, n, p);
#endif
#if ZUD_OPT_TEX_DECAL3 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_DECAL3)] = zuMapCoord(ZUD_OPT_TEXCOORD_DECAL3, ZUD_OPT_TEX_DECAL3, n, p);
#endif
#if ZUD_OPT_TEX_SPECULAR >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_SPECULAR)] = zuMapCoord(ZUD_OPT_TEXCOORD_SPECULAR, ZUD_OPT_TEX_SPECULAR, n, p);
#endif
#if ZUD_OPT_TEX_SHININESS >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_SHININESS)] = zuMapCoord(ZUD_OPT_TEXCOORD_SHININESS, ZUD_OPT_TEX_SHININESS, n, p);
#endif
#if ZUD_OPT_TEX_ENVMASK >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_ENVMASK)] = zuMapCoord(ZUD_OPT_TEXCOORD_ENVMASK, ZUD_OPT_TEX_ENVMASK, n, p);
#endif
#if ZUD_OPT_TEX_MODULATE >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_MODULATE)] = zuMapCoord(ZUD_OPT_TEXCOORD_MODULATE, ZUD_OPT_TEX_MODULATE, n, p);
#endif
#if ZUD_OPT_TEX_ADD >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_ADD)] = zuMapCoord(ZUD_OPT_TEXCOORD_ADD, ZUD_OPT_TEX_ADD, n, p);
#endif
#if ZUD_OPT_TEX_OPACITY >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_OPACITY)] = zuMapCoord(ZUD_OPT_TEXCOORD_OPACITY, ZUD_OPT_TEX_OPACITY, n, p);
#endif
#if ZUD_OPT_TEX_USER1 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER1)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER1, ZUD_OPT_TEX_USER1, n, p);
#endif
#if ZUD_OPT_TEX_USER2 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER2)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER2, ZUD_OPT_TEX_USER2, n, p);
#endif
#if ZUD_OPT_TEX_USER3 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER3)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER3, ZUD_OPT_TEX_USER3, n, p);
#endif
#if ZUD_OPT_TEX_USER4 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER4)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER4, ZUD_OPT_TEX_USER4, n, p);
#endif
#if ZUD_OPT_TEX_USER5 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER5)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER5, ZUD_OPT_TEX_USER5, n, p);
#endif
#if ZUD_OPT_TEX_USER6 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER6)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER6, ZUD_OPT_TEX_USER6, n, p);
#endif
#if ZUD_OPT_TEX_USER7 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER7)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER7, ZUD_OPT_TEX_USER7, n, p);
#endif
#if ZUD_OPT_TEX_USER8 >= 0
    coords[ZU_SLOT(ZUD_OPT_TEX_USER8)] = zuMapCoord(ZUD_OPT_TEXCOORD_USER8, ZUD_OPT_TEX_USER8, n, p);
#endif
#if ZU_COORD_VEC4S > 0
    v_TexCoord0 = vec4(coords[0], coords[1]);
#endif
#if ZU_COORD_VEC4S > 1
    v_TexCoord1 = vec4(coords[2], coords[3]);
#endif
#if ZU_COORD_VEC4S > 2
    v_TexCoord2 = vec4(coords[4], coords[5]);
#endif
#if ZU_COORD_VEC4S > 3
    v_TexCoord3 = vec4(coords[6], coords[7]);
#endif
#if ZU_COORD_VEC4S > 4
    v_TexCoord4 = vec4(coords[8], coords[9]);
#endif
#if ZU_COORD_VEC4S > 5
    v_TexCoord5 = vec4(coords[10], coords[11]);
#endif
#if ZU_COORD_VEC4S > 6
    v_TexCoord6 = vec4(coords[12], coords[13]);
#endif
#if ZU_COORD_VEC4S > 7
    v_TexCoord7 = vec4(coords[14], coords[15]);
#endif
#if ZU_COORD_VEC4S > 8
    v_TexCoord8 = vec4(coords[16], coords[17]);
#endif
#if ZU_COORD_VEC4S > 9
    v_TexCoord9 = vec4(coords[18], coords[19]);
#endif
#endif

    // Fog.
#if ZU_VERTEX_FOG
    v_Fog = clamp(zuFogAmount(u_Fog, p), 0.0, 1.0);
#endif

    // What the pixel stage computes with.
#if ZU_VIEW_VARYINGS
    v_ViewPosition = p;
    v_ViewNormal = n;
#endif
#if ZU_FRAME_VARYINGS
#if ZUD_OPT_VTX_OBJECT_SPACE_NORMAL
    v_ViewTangent = vec3(1.0, 0.0, 0.0) * normalMatrix;
    v_ViewBinormal = vec3(0.0, 1.0, 0.0) * normalMatrix;
    v_ViewNormal = vec3(0.0, 0.0, 1.0) * normalMatrix;
#else
    vec3 tangent = a_Tangent;
#if ZUD_OPT_VTX_REVERSE_TANGENT
    tangent = -tangent;
#endif
#if ZUD_PROF_CALC_VTX_BINORMAL
    vec3 binormal = cross(objNormal, tangent);
#else
    vec3 binormal = a_Binormal;
#endif
    v_ViewTangent = tangent * frameMatrix;
    v_ViewBinormal = binormal * frameMatrix;
#endif
#endif
#if ZU_PIXEL_LIGHTS
    v_LightCounts = ivec2(u_NumParallelLight, u_NumPointLight);
#endif
}
