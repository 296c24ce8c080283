/*
 * Small vector and matrix helpers that build placements, cameras and projections and can undo them
 * again. Matrices multiply column vectors, so in a product the rightmost factor acts first:
 * translate(p) * scale(s) stretches about the origin and then moves. Each builder starts from M4's
 * default, the identity, and sets only the cells that differ, except perspective, which clears it
 * first.
 */
#pragma once
// Column-major 4x4 matrices for the renderer.
#include <cmath>

namespace frontend {

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 normalize(V3 a) {
    float l = std::sqrt(dot(a, a));
    // A zero vector comes back unchanged instead of dividing by zero.
    return l > 0 ? a * (1.0f / l) : a;
}

struct M4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Row r of column c: the translation (0..2, 3) lies in m[12] to m[14], the layout
    // glUniformMatrix4fv takes without transposing.
    float& operator()(int r, int c) { return m[c * 4 + r]; }
    float operator()(int r, int c) const { return m[c * 4 + r]; }
};

inline M4 operator*(const M4& a, const M4& b) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

inline M4 perspective(float fovYDeg, float aspect, float n, float f) {
    M4 r;
    // Dividing by 360 halves the angle and turns it into radians at once: 90 degrees gives
    // tan(45°) = 1, so t is 1.
    float t = 1.0f / std::tan(fovYDeg * 3.14159265f / 360.0f);
    for (float& v : r.m) v = 0;
    r(0, 0) = t / aspect;
    r(1, 1) = t;
    r(2, 2) = (f + n) / (n - f);
    r(2, 3) = 2 * f * n / (n - f);
    // Puts -z into w, so the later divide shrinks things with distance. Depth -n lands on -1 and
    // -f on 1.
    r(3, 2) = -1;
    return r;
}

inline M4 ortho(float l, float r, float b, float t, float n, float f) {
    M4 m;
    m(0, 0) = 2 / (r - l);
    m(1, 1) = 2 / (t - b);
    m(2, 2) = -2 / (f - n);
    m(0, 3) = -(r + l) / (r - l);
    m(1, 3) = -(t + b) / (t - b);
    m(2, 3) = -(f + n) / (f - n);
    return m;
}

inline M4 lookAt(V3 eye, V3 at, V3 up) {
    V3 f = normalize(at - eye);
    // An up vector parallel to the view direction makes this zero and flattens the matrix; a
    // camera looking straight down therefore needs another up, such as +z.
    V3 s = normalize(cross(f, up));
    V3 u = cross(s, f);
    M4 r;
    r(0, 0) = s.x;
    r(0, 1) = s.y;
    r(0, 2) = s.z;
    r(0, 3) = -dot(s, eye);
    r(1, 0) = u.x;
    r(1, 1) = u.y;
    r(1, 2) = u.z;
    r(1, 3) = -dot(u, eye);
    r(2, 0) = -f.x;
    r(2, 1) = -f.y;
    r(2, 2) = -f.z;
    r(2, 3) = dot(f, eye);
    return r;
}

inline M4 translate(V3 t) {
    M4 r;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

inline M4 scale(V3 s) {
    M4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

inline M4 rotateY(float deg) {
    M4 r;
    float a = deg * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    // Positive angles turn +z towards +x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
    r(0, 0) = c;
    r(0, 2) = s;
    r(2, 0) = -s;
    r(2, 2) = c;
    return r;
}

// Solves for the inverse by Gauss-Jordan elimination; used for screen-to-world rays.
inline bool invert(const M4& a, M4& out) {
    float t[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            t[i][j] = a(i, j);
            t[i][j + 4] = i == j ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        // Taking the largest entry left in the column as pivot keeps rounding errors small and
        // steps past a zero on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(t[r][c]) > std::fabs(t[p][c])) p = r;
        if (std::fabs(t[p][c]) < 1e-12f) return false;
        for (int j = 0; j < 8; ++j) std::swap(t[c][j], t[p][j]);
        // Copied first, because the loop overwrites t[c][c] itself; f below is copied for the same
        // reason.
        float d = t[c][c];
        for (int j = 0; j < 8; ++j) t[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            float f = t[r][c];
            for (int j = 0; j < 8; ++j) t[r][j] -= f * t[c][j];
        }
    }
    // Written only after success: a singular matrix leaves out untouched, and out may be the same
    // object as a.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out(i, j) = t[i][j + 4];
    return true;
}

}  // namespace frontend
