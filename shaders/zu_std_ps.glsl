// The standard shader, pixel stage (see zu_std_vs.glsl for the vertex stage,
// the conventions and the lighting). The colour is built in this order:
//  1. the vertex colour of the visible side (two-sided lighting picks the
//     back colour on back faces); with per-pixel lights (FRAG_LIGHTING) the
//     scene colour and the first NUM_FRAG_PARALLEL_LIGHT parallel and
//     NUM_FRAG_POINT_LIGHT point lights are added here, with the normal map's
//     normal when there is one and the shininess map scaling the exponent
//     (shininess * map.r * u_TexShininessLevel, at least 1); clamped to 0..1;
//  2. base map: colour *= mix(1, base, u_TexBaseAlpha);
//  3. decals 1-3 in turn: rgb = mix(rgb, decal.rgb, decal.a * u_TexDecal*Alpha);
//  4. modulate map: colour *= modulate;
//  5. user maps 1-8: rgb += user.rgb * u_TexUser*Param (material user
//     profile 0x01: rgb *= mix(1, user.rgb, param) instead);
//  6. user 2D sampler 1, the refraction: rgb *= the scene copy seen through
//     the surface: the view position projected by the rows in user uniforms
//     0-3, moved by the view normal's x, y times 0.04, through the stage's
//     texture matrix; user 2D sampler 2: rgb *= its sample at the unmoved
//     projected position; 3D samplers 1, 2: rgb *= the sample at the view
//     position through the stage matrix; cube sampler 2: rgb *= the sample
//     along the normal through the stage matrix;
//  7. specular: the separate specular term times the specular map's rgb
//     (masked by the base alpha with material user profile 0x04);
//  8. environment: (dual-paraboloid sample * u_TexDualParaboloidLevel + cube
//     sampler 1 along the reflection) * the environment mask's red (masked
//     by the base alpha with material user profile 0x02); added;
//  9. add map: rgb += add.rgb * u_TexAddLevel (times the colour so far with
//     material user profile 0x08);
// 10. the vertex's second colour (VTX_COLOR_SPECULAR): rgb += it;
// 11. opacity map: alpha *= opacity.r;
// 12. shadow maps: rgb *= mix(u_TexShadowColor, 1, shadow.r), the shadow
//     map read at the view position projected by its stage matrix (outside
//     it, or behind its projection, counts as lit);
// 13. material user profile 0x10: where the base map's alpha is, the base
//     colour shows unlit; 0x20: alpha 1. (The profile has six bits: 0x40 and
//     0x80 are never set.)
// 14. draw user profile: 0x01 rgb *= user uniform 0; 0x02 rgb = rgb * user
//     uniform 0 + user uniform 1's rgb * its w; 0x04 rgb = user uniform 3
//     (a flat silhouette); 0x08 rgb += user uniform 2 * its w * (1 - |n.z|)^2
//     (a rim light); 0x10 grey; 0x20 inverted; 0x40 alpha *= user uniform
//     0's w; 0x80 rgb * 2. User uniforms past MAX_USER_UNIFORM read 0;
// 15. fog: rgb = mix(rgb, fog colour, fog amount).
// Normal maps decode rgb * 2 - 1, or with NORMALMAP_AXLY x from alpha and y
// from green with z = sqrt(1 - x^2 - y^2). The dual-paraboloid map holds the
// front hemisphere (reflection z >= 0 after u_DualParaboloidMatrix) in its
// left half and the back one in its right half.

// ---- shorthands of this stage ----
#define ZU_TEXCOORD(tex) (((ZU_SLOT(tex) & 1) == 0) ? zuCoordPair(ZU_SLOT(tex) >> 1).xy : zuCoordPair(ZU_SLOT(tex) >> 1).zw)
// The layer draws Direct3D's front faces (clockwise on screen) as GL's back faces.
#define ZU_FRONT_FACING (!gl_FrontFacing)
// How far the refraction moves its lookup, in screen units per unit of the normal.
#define ZU_REFRACTION 0.04

// ---- uniforms ----
#if ZUD_OPT_MAX_TEXMAP > 0
uniform mat4 u_TextureMatrix[ZUD_OPT_MAX_TEXMAP];
#endif
uniform ZuMaterial u_FrontMaterial;
#if ZU_PIXEL_LIGHTS
uniform vec4 u_FrontLightModelProduct;
#endif
#if ZU_FOG
uniform ZuFog u_Fog;
#endif
#if ZU_MAX_LIGHT > 0
uniform ZuLight u_LightSource[ZU_MAX_LIGHT];
#endif
#if ZUD_PROF_MAX_POINT_LIGHT > 0
uniform float u_PointLightFallOffEnd[ZUD_PROF_MAX_POINT_LIGHT];
uniform float u_PointLightFallOffScale[ZUD_PROF_MAX_POINT_LIGHT];
#endif
#if ZUD_OPT_TEX_BASE >= 0
uniform float u_TexBaseAlpha;
#endif
#if ZUD_OPT_TEX_DECAL >= 0
uniform float u_TexDecalAlpha;
#endif
#if ZUD_OPT_TEX_DECAL2 >= 0
uniform float u_TexDecal2Alpha;
#endif
#if ZUD_OPT_TEX_DECAL3 >= 0
uniform float u_TexDecal3Alpha;
#endif
#if ZUD_OPT_TEX_SHININESS >= 0
uniform float u_TexShininessLevel;
#endif
#if ZUD_OPT_TEX_DUALPARABOLOID >= 0
uniform float u_TexDualParaboloidLevel;
#endif
#if ZUD_OPT_TEX_ADD >= 0
uniform float u_TexAddLevel;
#endif
#if ZUD_OPT_TEX_SHADOW >= 0
uniform vec3 u_TexShadowColor;
#endif
#if ZUD_OPT_TEX_SHADOW2 >= 0
uniform vec3 u_TexShadow2Color;
#endif
#if ZUD_OPT_TEX_USER1 >= 0
uniform float u_TexUser1Param;
#endif
#if ZUD_OPT_TEX_USER2 >= 0
uniform float u_TexUser2Param;
#endif
#if ZUD_OPT_TEX_USER3 >= 0
uniform float u_TexUser3Param;
#endif
#if ZUD_OPT_TEX_USER4 >= 0
uniform float u_TexUser4Param;
#endif
#if ZUD_OPT_TEX_USER5 >= 0
uniform float u_TexUser5Param;
#endif
#if ZUD_OPT_TEX_USER6 >= 0
uniform float u_TexUser6Param;
#endif
#if ZUD_OPT_TEX_USER7 >= 0
uniform float u_TexUser7Param;
#endif
#if ZUD_OPT_TEX_USER8 >= 0
uniform float u_TexUser8Param;
#endif
uniform mat4 u_DualParaboloidMatrix;
#if ZUD_PROF_MAX_USER_UNIFORM > 0
uniform vec4 u_UserUniform[ZUD_PROF_MAX_USER_UNIFORM];
#endif

// Samplers, declared in sampler-index order: each present one takes the next unit.
#if ZUD_OPT_TEX_NORMAL >= 0
uniform sampler2D s_TexNormal;
#endif
#if ZUD_OPT_TEX_BASE >= 0
uniform sampler2D s_TexBase;
#endif
#if ZUD_OPT_TEX_DECAL >= 0
uniform sampler2D s_TexDecal;
#endif
#if ZUD_OPT_TEX_DECAL2 >= 0
uniform sampler2D s_TexDecal2;
#endif
#if ZUD_OPT_TEX_DECAL3 >= 0
uniform sampler2D s_TexDecal3;
#endif
#if ZUD_OPT_TEX_SPECULAR >= 0
uniform sampler2D s_TexSpecular;
#endif
#if ZUD_OPT_TEX_SHININESS >= 0
uniform sampler2D s_TexShininess;
#endif
#if ZUD_OPT_TEX_DUALPARABOLOID >= 0
uniform sampler2D s_TexDualParaboloid;
#endif
#if ZUD_OPT_TEX_ENVMASK >= 0
uniform sampler2D s_TexEnvMask;
#endif
#if ZUD_OPT_TEX_MODULATE >= 0
uniform sampler2D s_TexModulate;
#endif
#if ZUD_OPT_TEX_ADD >= 0
uniform sampler2D s_TexAdd;
#endif
#if ZUD_OPT_TEX_OPACITY >= 0
uniform sampler2D s_TexOpacity;
#endif
#if ZUD_OPT_TEX_USER1 >= 0
uniform sampler2D s_TexUser1;
#endif
#if ZUD_OPT_TEX_USER2 >= 0
uniform sampler2D s_TexUser2;
#endif
#if ZUD_OPT_TEX_USER3 >= 0
uniform sampler2D s_TexUser3;
#endif
#if ZUD_OPT_TEX_USER4 >= 0
uniform sampler2D s_TexUser4;
#endif
#if ZUD_OPT_TEX_USER5 >= 0
uniform sampler2D s_TexUser5;
#endif
#if ZUD_OPT_TEX_USER6 >= 0
uniform sampler2D s_TexUser6;
#endif
#if ZUD_OPT_TEX_USER7 >= 0
uniform sampler2D s_TexUser7;
#endif
#if ZUD_OPT_TEX_USER8 >= 0
uniform sampler2D s_TexUser8;
#endif
#if ZUD_OPT_TEX_SHADOW >= 0
uniform sampler2D s_TexShadow;
#endif
#if ZUD_OPT_TEX_SHADOW2 >= 0
uniform sampler2D s_TexShadow2;
#endif
#if ZUD_OPT_TEX_SAMPLER2D1 >= 0
uniform sampler2D s_TexSampler2D1;
#endif
#if ZUD_OPT_TEX_SAMPLER2D2 >= 0
uniform sampler2D s_TexSampler2D2;
#endif
#if ZUD_OPT_TEX_SAMPLER3D1 >= 0
uniform sampler3D s_TexSampler3D1;
#endif
#if ZUD_OPT_TEX_SAMPLER3D2 >= 0
uniform sampler3D s_TexSampler3D2;
#endif
#if ZUD_OPT_TEX_SAMPLERCUBE1 >= 0
uniform samplerCube s_TexSamplerCube1;
#endif
#if ZUD_OPT_TEX_SAMPLERCUBE2 >= 0
uniform samplerCube s_TexSamplerCube2;
#endif

// ---- inputs ----
in vec4 v_Color;
#if ZU_TWOSIDED
in vec4 v_BackColor;
#endif
#if ZU_SEPARATE_SPECULAR
in vec3 v_Specular;
#if ZU_TWOSIDED
in vec3 v_BackSpecular;
#endif
#endif
#if ZUD_OPT_VTX_COLOR_SPECULAR
in vec3 v_Color1;
#endif
#if ZU_COORD_VEC4S > 0
in vec4 v_TexCoord0;
#endif
#if ZU_COORD_VEC4S > 1
in vec4 v_TexCoord1;
#endif
#if ZU_COORD_VEC4S > 2
in vec4 v_TexCoord2;
#endif
#if ZU_COORD_VEC4S > 3
in vec4 v_TexCoord3;
#endif
#if ZU_COORD_VEC4S > 4
in vec4 v_TexCoord4;
#endif
#if ZU_COORD_VEC4S > 5
in vec4 v_TexCoord5;
#endif
#if ZU_COORD_VEC4S > 6
in vec4 v_TexCoord6;
#endif
#if ZU_COORD_VEC4S > 7
in vec4 v_TexCoord7;
#endif
#if ZU_COORD_VEC4S > 8
in vec4 v_TexCoord8;
#endif
#if ZU_COORD_VEC4S > 9
in vec4 v_TexCoord9;
#endif
#if ZU_VERTEX_FOG
in float v_Fog;
#endif
#if ZU_VIEW_VARYINGS
in vec3 v_ViewPosition;
in vec3 v_ViewNormal;
#endif
#if ZU_FRAME_VARYINGS
in vec3 v_ViewTangent;
in vec3 v_ViewBinormal;
#endif
#if ZU_PIXEL_LIGHTS
flat in ivec2 v_LightCounts;
#endif

layout(location = 0) out vec4 o_Color;

// The output pair that holds a coordinate slot.
vec4 zuCoordPair(int i) {
#if ZU_COORD_VEC4S > 0
    if (i == 0)
        return v_TexCoord0;
#endif
#if ZU_COORD_VEC4S > 1
    if (i == 1)
        return v_TexCoord1;
#endif
#if ZU_COORD_VEC4S > 2
    if (i == 2)
        return v_TexCoord2;
#endif
#if ZU_COORD_VEC4S > 3
    if (i == 3)
        return v_TexCoord3;
#endif
#if ZU_COORD_VEC4S > 4
    if (i == 4)
        return v_TexCoord4;
#endif
#if ZU_COORD_VEC4S > 5
    if (i == 5)
        return v_TexCoord5;
#endif
#if ZU_COORD_VEC4S > 6
    if (i == 6)
        return v_TexCoord6;
#endif
#if ZU_COORD_VEC4S > 7
    if (i == 7)
        return v_TexCoord7;
#endif
#if ZU_COORD_VEC4S > 8
    if (i == 8)
        return v_TexCoord8;
#endif
#if ZU_COORD_VEC4S > 9
    if (i == 9)
        return v_TexCoord9;
#endif
    return vec4(0.0);
}

#if ZUD_PROF_MAX_USER_UNIFORM > 0
vec4 zuUser(int index) {
    return index < ZUD_PROF_MAX_USER_UNIFORM ? u_UserUniform[min(index, ZUD_PROF_MAX_USER_UNIFORM - 1)] : vec4(0.0);
}
#else
vec4 zuUser(int index) { return vec4(0.0); }
#endif

#if ZUD_OPT_MAX_TEXMAP > 0
// A view point through a stage's matrix, projected.
vec2 zuProjectStage(vec3 p, int stage, out bool inFront) {
    vec4 c = vec4(p, 1.0) * u_TextureMatrix[stage];
    inFront = c.w > 1e-6;
    return c.xy / (inFront ? c.w : 1.0);
}
vec2 zuStagePair(vec2 st, int stage) { return (vec4(st, 1.0, 0.0) * u_TextureMatrix[stage]).xy; }
vec3 zuStageDirection(vec3 d, int stage) { return (vec4(d, 0.0) * u_TextureMatrix[stage]).xyz; }
#endif

// Screen coordinates (0..1, v down) of a view point, by the projection rows
// in user uniforms 0-3.
vec2 zuScreenOf(vec3 p) {
    vec4 c = p.x * zuUser(0) + p.y * zuUser(1) + p.z * zuUser(2) + zuUser(3);
    float w = abs(c.w) > 1e-6 ? c.w : 1e-6;
    return c.xy / w * vec2(0.5, -0.5) + 0.5;
}

#if ZU_PIXEL_LIGHTS
void zuAddPixelLight(int index, float att, vec3 toLight, vec3 n, vec3 p, float shininess,
                     inout vec3 colour, inout vec3 specular) {
    ZuLight light = u_LightSource[index];
#if ZUD_PROF_LIGHT_AMBIENT
    colour += att * light.ambient.rgb * u_FrontMaterial.ambient.rgb;
#endif
    float nl = dot(n, toLight);
    if (nl <= 0.0)
        return;
    colour += att * nl * light.diffuse.rgb * u_FrontMaterial.diffuse.rgb;
#if ZUD_OPT_SPECULAR
    vec3 h = normalize(toLight + normalize(-p));
    float nh = max(dot(n, h), 0.0);
    specular += att * (nh > 0.0 ? pow(nh, shininess) : 0.0) * light.specular.rgb * u_FrontMaterial.specular.rgb;
#endif
}
#endif

void main() {
    bool front = true;
#if ZU_TWOSIDED
    front = ZU_FRONT_FACING;
#endif
    vec4 colour = v_Color;
    vec3 specular = vec3(0.0);
#if ZU_TWOSIDED
    if (!front)
        colour = v_BackColor;
#endif
#if ZU_SEPARATE_SPECULAR
    specular = v_Specular;
#if ZU_TWOSIDED
    if (!front)
        specular = v_BackSpecular;
#endif
#endif

    // Every present map is read here, so that each sampler takes its unit.
#if ZUD_OPT_TEX_NORMAL >= 0
    vec4 texNormal = texture(s_TexNormal, ZU_TEXCOORD(ZUD_OPT_TEX_NORMAL));
#endif
#if ZUD_OPT_TEX_BASE >= 0
    vec4 texBase = texture(s_TexBase, ZU_TEXCOORD(ZUD_OPT_TEX_BASE));
#endif
#if ZUD_OPT_TEX_DECAL >= 0
    vec4 texDecal = texture(s_TexDecal, ZU_TEXCOORD(ZUD_OPT_TEX_DECAL));
#endif
#if ZUD_OPT_TEX_DECAL2 >= 0
    vec4 texDecal2 = texture(s_TexDecal2, ZU_TEXCOORD(ZUD_OPT_TEX_DECAL2));
#endif
#if ZUD_OPT_TEX_DECAL3 >= 0
    vec4 texDecal3 = texture(s_TexDecal3, ZU_TEXCOORD(ZUD_OPT_TEX_DECAL3));
#endif
#if ZUD_OPT_TEX_SPECULAR >= 0
    vec4 texSpecular = texture(s_TexSpecular, ZU_TEXCOORD(ZUD_OPT_TEX_SPECULAR));
#endif
#if ZUD_OPT_TEX_SHININESS >= 0
    vec4 texShininess = texture(s_TexShininess, ZU_TEXCOORD(ZUD_OPT_TEX_SHININESS));
#endif
#if ZUD_OPT_TEX_ENVMASK >= 0
    vec4 texEnvMask = texture(s_TexEnvMask, ZU_TEXCOORD(ZUD_OPT_TEX_ENVMASK));
#endif
#if ZUD_OPT_TEX_MODULATE >= 0
    vec4 texModulate = texture(s_TexModulate, ZU_TEXCOORD(ZUD_OPT_TEX_MODULATE));
#endif
#if ZUD_OPT_TEX_ADD >= 0
    vec4 texAdd = texture(s_TexAdd, ZU_TEXCOORD(ZUD_OPT_TEX_ADD));
#endif
#if ZUD_OPT_TEX_OPACITY >= 0
    vec4 texOpacity = texture(s_TexOpacity, ZU_TEXCOORD(ZUD_OPT_TEX_OPACITY));
#endif

    // The view vectors, with the normal map's normal.
#if ZU_VIEW_VARYINGS
    vec3 p = v_ViewPosition;
    vec3 n = normalize(v_ViewNormal);
#if ZU_FRAME_VARYINGS && ZUD_OPT_TEX_NORMAL >= 0
#if ZUD_OPT_NORMALMAP_AXLY
    vec2 xy = vec2(texNormal.a, texNormal.g) * 2.0 - 1.0;
    vec3 local = vec3(xy, sqrt(max(1.0 - dot(xy, xy), 0.0)));
#else
    vec3 local = texNormal.rgb * 2.0 - 1.0;
#endif
    n = normalize(v_ViewTangent * local.x + v_ViewBinormal * local.y + v_ViewNormal * local.z);
#endif
    if (!front)
        n = -n;
    vec3 reflected = reflect(normalize(p), n);
#endif

    // 1. Per-pixel lights.
#if ZU_PIXEL_LIGHTS
    float shininess = max(u_FrontMaterial.shininess, 0.0);
#if ZUD_OPT_TEX_SHININESS >= 0
    shininess = max(shininess * texShininess.r * u_TexShininessLevel, 1.0);
#endif
    vec3 lit = u_FrontLightModelProduct.rgb;
    vec3 pixelSpecular = vec3(0.0);
    for (int i = 0; i < ZU_FRAG_PARALLEL; ++i) {
        if (i >= v_LightCounts.x)
            break;
        zuAddPixelLight(i, 1.0, normalize(u_LightSource[i].position.xyz), n, p, shininess, lit, pixelSpecular);
    }
#if ZUD_PROF_MAX_POINT_LIGHT > 0
    for (int j = 0; j < ZU_FRAG_POINT; ++j) {
        if (j >= v_LightCounts.y)
            break;
        int index = v_LightCounts.x + j;
        vec3 toLight = u_LightSource[index].position.xyz - p;
        float d = length(toLight);
#if ZUD_PROF_POINTLIGHT_DISTATTEN
        float att = zuDistanceAttenuation(u_LightSource[index], d);
#else
        float att = zuFallOff(u_PointLightFallOffEnd[j], u_PointLightFallOffScale[j], d);
#endif
        zuAddPixelLight(index, att, toLight / max(d, 1e-6), n, p, shininess, lit, pixelSpecular);
    }
#endif
    colour.rgb += lit;
#if ZUD_PROF_VTX_SPECULAR
    colour.rgb += pixelSpecular;
#else
    specular += pixelSpecular;
#endif
#endif
    colour = clamp(colour, 0.0, 1.0);

    // 2-5. Surface maps.
#if ZUD_OPT_TEX_BASE >= 0
    colour *= mix(vec4(1.0), texBase, u_TexBaseAlpha);
#endif
#if ZUD_OPT_TEX_DECAL >= 0
    colour.rgb = mix(colour.rgb, texDecal.rgb, texDecal.a * u_TexDecalAlpha);
#endif
#if ZUD_OPT_TEX_DECAL2 >= 0
    colour.rgb = mix(colour.rgb, texDecal2.rgb, texDecal2.a * u_TexDecal2Alpha);
#endif
#if ZUD_OPT_TEX_DECAL3 >= 0
    colour.rgb = mix(colour.rgb, texDecal3.rgb, texDecal3.a * u_TexDecal3Alpha);
#endif
#if ZUD_OPT_TEX_MODULATE >= 0
    colour *= texModulate;
#endif
#if ZUD_USER_PROFILE_01
#define ZU_USER_MAP(sampler, tex, param) colour.rgb *= mix(vec3(1.0), texture(sampler, ZU_TEXCOORD(tex)).rgb, param)
#else
#define ZU_USER_MAP(sampler, tex, param) colour.rgb += texture(sampler, ZU_TEXCOORD(tex)).rgb * param
#endif
#if ZUD_OPT_TEX_USER1 >= 0
    ZU_USER_MAP(s_TexUser1, ZUD_OPT_TEX_USER1, u_TexUser1Param);
#endif
#if ZUD_OPT_TEX_USER2 >= 0
    ZU_USER_MAP(s_TexUser2, ZUD_OPT_TEX_USER2, u_TexUser2Param);
#endif
#if ZUD_OPT_TEX_USER3 >= 0
    ZU_USER_MAP(s_TexUser3, ZUD_OPT_TEX_USER3, u_TexUser3Param);
#endif
#if ZUD_OPT_TEX_USER4 >= 0
    ZU_USER_MAP(s_TexUser4, ZUD_OPT_TEX_USER4, u_TexUser4Param);
#endif
#if ZUD_OPT_TEX_USER5 >= 0
    ZU_USER_MAP(s_TexUser5, ZUD_OPT_TEX_USER5, u_TexUser5Param);
#endif
#if ZUD_OPT_TEX_USER6 >= 0
    ZU_USER_MAP(s_TexUser6, ZUD_OPT_TEX_USER6, u_TexUser6Param);
#endif
#if ZUD_OPT_TEX_USER7 >= 0
    ZU_USER_MAP(s_TexUser7, ZUD_OPT_TEX_USER7, u_TexUser7Param);
#endif
#if ZUD_OPT_TEX_USER8 >= 0
    ZU_USER_MAP(s_TexUser8, ZUD_OPT_TEX_USER8, u_TexUser8Param);
#endif

    // 6. The user samplers.
#if ZUD_OPT_TEX_SAMPLER2D1 >= 0
    vec2 behind = zuScreenOf(p) + n.xy * vec2(ZU_REFRACTION, -ZU_REFRACTION);
    colour.rgb *= texture(s_TexSampler2D1, zuStagePair(behind, ZUD_OPT_TEX_SAMPLER2D1)).rgb;
#endif
#if ZUD_OPT_TEX_SAMPLER2D2 >= 0
    colour.rgb *= texture(s_TexSampler2D2, zuStagePair(zuScreenOf(p), ZUD_OPT_TEX_SAMPLER2D2)).rgb;
#endif
#if ZUD_OPT_TEX_SAMPLER3D1 >= 0
    colour.rgb *= texture(s_TexSampler3D1, (vec4(p, 1.0) * u_TextureMatrix[ZUD_OPT_TEX_SAMPLER3D1]).xyz).rgb;
#endif
#if ZUD_OPT_TEX_SAMPLER3D2 >= 0
    colour.rgb *= texture(s_TexSampler3D2, (vec4(p, 1.0) * u_TextureMatrix[ZUD_OPT_TEX_SAMPLER3D2]).xyz).rgb;
#endif
#if ZUD_OPT_TEX_SAMPLERCUBE2 >= 0
    colour.rgb *= texture(s_TexSamplerCube2, zuStageDirection(n, ZUD_OPT_TEX_SAMPLERCUBE2)).rgb;
#endif

    // 7. Specular.
#if ZUD_OPT_TEX_SPECULAR >= 0
    specular *= texSpecular.rgb;
#endif
#if ZUD_USER_PROFILE_04 && ZUD_OPT_TEX_BASE >= 0
    specular *= texBase.a;
#endif
    colour.rgb += specular;

    // 8. Environment.
    vec3 environment = vec3(0.0);
#if ZUD_OPT_TEX_DUALPARABOLOID >= 0
    vec3 r = (vec4(reflected, 0.0) * u_DualParaboloidMatrix).xyz;
    vec2 paraboloid = r.z >= 0.0 ? vec2(0.25 + 0.25 * r.x / (1.0 + r.z), 0.5 - 0.5 * r.y / (1.0 + r.z))
                                 : vec2(0.75 - 0.25 * r.x / max(1.0 - r.z, 1e-6), 0.5 - 0.5 * r.y / max(1.0 - r.z, 1e-6));
    environment += texture(s_TexDualParaboloid, paraboloid).rgb * u_TexDualParaboloidLevel;
#endif
#if ZUD_OPT_TEX_SAMPLERCUBE1 >= 0
    environment += texture(s_TexSamplerCube1, zuStageDirection(reflected, ZUD_OPT_TEX_SAMPLERCUBE1)).rgb;
#endif
#if ZUD_OPT_TEX_ENVMASK >= 0
    environment *= texEnvMask.r;
#endif
#if ZUD_USER_PROFILE_02 && ZUD_OPT_TEX_BASE >= 0
    environment *= texBase.a;
#endif
    colour.rgb += environment;

    // 9-11. Added colours and opacity.
#if ZUD_OPT_TEX_ADD >= 0
#if ZUD_USER_PROFILE_08
    colour.rgb += texAdd.rgb * u_TexAddLevel * colour.rgb;
#else
    colour.rgb += texAdd.rgb * u_TexAddLevel;
#endif
#endif
#if ZUD_OPT_VTX_COLOR_SPECULAR
    colour.rgb += v_Color1;
#endif
#if ZUD_OPT_TEX_OPACITY >= 0
    colour.a *= texOpacity.r;
#endif

    // 12. Shadows.
#if ZUD_OPT_TEX_SHADOW >= 0
    bool shadowInFront;
    vec2 shadowAt = zuProjectStage(p, ZUD_OPT_TEX_SHADOW, shadowInFront);
    float shadowSample = texture(s_TexShadow, shadowAt).r;
    float shadowLight = shadowInFront ? shadowSample : 1.0;
    colour.rgb *= mix(u_TexShadowColor, vec3(1.0), shadowLight);
#endif
#if ZUD_OPT_TEX_SHADOW2 >= 0
    bool shadow2InFront;
    vec2 shadow2At = zuProjectStage(p, ZUD_OPT_TEX_SHADOW2, shadow2InFront);
    float shadow2Sample = texture(s_TexShadow2, shadow2At).r;
    float shadow2Light = shadow2InFront ? shadow2Sample : 1.0;
    colour.rgb *= mix(u_TexShadow2Color, vec3(1.0), shadow2Light);
#endif

    // 13. Material user profile.
#if ZUD_USER_PROFILE_10 && ZUD_OPT_TEX_BASE >= 0
    colour.rgb = mix(colour.rgb, texBase.rgb, texBase.a);
#endif
#if ZUD_USER_PROFILE_20
    colour.a = 1.0;
#endif

    // 14. Draw user profile.
#if ZUD_USER_PROFILE_DRAWOBJ_01
    colour.rgb *= zuUser(0).rgb;
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_02
    colour.rgb = colour.rgb * zuUser(0).rgb + zuUser(1).rgb * zuUser(1).w;
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_04
    colour.rgb = zuUser(3).rgb;
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_08
    float rim = 1.0 - abs(n.z);
    colour.rgb += zuUser(2).rgb * zuUser(2).w * rim * rim;
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_10
    colour.rgb = vec3(dot(colour.rgb, vec3(0.299, 0.587, 0.114)));
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_20
    colour.rgb = 1.0 - clamp(colour.rgb, 0.0, 1.0);
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_40
    colour.a *= zuUser(0).w;
#endif
#if ZUD_USER_PROFILE_DRAWOBJ_80
    colour.rgb *= 2.0;
#endif

    // 15. Fog.
#if ZU_FOG
#if ZU_VERTEX_FOG
    float fog = v_Fog;
#else
    float fog = zuFogAmount(u_Fog, p);
#endif
    colour.rgb = mix(colour.rgb, u_Fog.color.rgb, clamp(fog, 0.0, 1.0));
#endif
    o_Color = colour;
}
