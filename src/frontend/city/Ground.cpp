#include "frontend/city/Ground.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace frontend {

namespace {

constexpr float kChunk = 16;          // tiles a side of a culling chunk
constexpr float kClearDepth = 0.5f;   // the bed shows through water shallower than this
constexpr float kWaveTrough = 0.06f;  // a little deeper than the waves reach below the still water
// The bed lower than this is never drawn: the water, opaque, hides it even in a wave's trough.
constexpr float kSubmerged = kWaterLevel - kWaveTrough;
constexpr float kSkirt = 0.02f;  // how far a merged rectangle of open sea reaches under its neighbours

bool wet(Ground g) { return g == Ground::Water || g == Ground::Fish; }

uint32_t groundColour(Ground g) {
    switch (g) {
        case Ground::Water:
        case Ground::Fish:
            return 0xB8A06E;  // the sea bed near the shore
        case Ground::Fertile:
            return 0x7E9A40;
        case Ground::Forest:
            return 0x4F6E33;
        case Ground::Marble:
            return 0xCBC7BE;
        case Ground::Copper:
            return 0xA4704A;
        case Ground::Blocked:
            return 0x8C8476;
        case Ground::Tower:
            return 0xB8A46C;
        case Ground::Road:
            return 0xC8AC78;
        case Ground::Land:
            break;
    }
    return 0xA6A46A;
}

// Smooth noise on a lattice of `cell` tiles, in [0, 1].
float valueNoise(float x, float z, float cell, uint32_t seed) {
    float fx = x / cell, fz = z / cell;
    int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    int s = static_cast<int>(seed);
    float a = hash01(ix, iz, s), b = hash01(ix + 1, iz, s), c = hash01(ix, iz + 1, s),
          d = hash01(ix + 1, iz + 1, s);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

struct Sampler {
    const TerrainSource& t;
    int n;
    std::vector<Ground> kinds;
    std::vector<float> heights;
    std::vector<uint8_t> shore;  // land: tiles to the nearest water; water: tiles to the nearest land

    explicit Sampler(const TerrainSource& src) : t(src), n(src.size) {
        kinds.resize(static_cast<size_t>(n) * n);
        heights.resize(kinds.size());
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z) {
                kinds[idx(x, z)] = t.kind ? t.kind(x, z) : Ground::Land;
                heights[idx(x, z)] = t.height ? t.height(x, z) : 0.2f;
            }
        // Distances along the grid from the coast, both ways, by a breadth-first walk.
        shore.assign(kinds.size(), 9);
        std::deque<int> q;
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z) {
                bool w = wet(kinds[idx(x, z)]);
                for (int k = 0; k < 4; ++k) {
                    int ax = x + (k == 0) - (k == 1), az = z + (k == 2) - (k == 3);
                    if (ax < 0 || az < 0 || ax >= n || az >= n) continue;
                    if (wet(kinds[idx(ax, az)]) != w) {
                        shore[idx(x, z)] = 1;
                        q.push_back(static_cast<int>(idx(x, z)));
                        break;
                    }
                }
            }
        while (!q.empty()) {
            int i = q.front();
            q.pop_front();
            int x = i / n, z = i % n;
            bool w = wet(kinds[static_cast<size_t>(i)]);
            for (int k = 0; k < 4; ++k) {
                int ax = x + (k == 0) - (k == 1), az = z + (k == 2) - (k == 3);
                if (ax < 0 || az < 0 || ax >= n || az >= n) continue;
                size_t j = idx(ax, az);
                if (wet(kinds[j]) != w || shore[j] <= shore[static_cast<size_t>(i)] + 1) continue;
                shore[j] = static_cast<uint8_t>(shore[static_cast<size_t>(i)] + 1);
                if (shore[j] < 8) q.push_back(static_cast<int>(j));
            }
        }
    }
    size_t idx(int x, int z) const {
        return static_cast<size_t>(x) * static_cast<size_t>(n) + static_cast<size_t>(z);
    }
    size_t clampIdx(int x, int z) const { return idx(std::clamp(x, 0, n - 1), std::clamp(z, 0, n - 1)); }
    Ground kind(int x, int z) const { return kinds[clampIdx(x, z)]; }

    // How far outside the map a tile lies, in tiles.
    float outside(int x, int z) const {
        int dx = x < 0 ? -x : (x >= n ? x - n + 1 : 0), dz = z < 0 ? -z : (z >= n ? z - n + 1 : 0);
        return static_cast<float>(std::max(dx, dz));
    }

    // The height a tile's corners lean towards.
    float effHeight(int x, int z) const {
        size_t i = clampIdx(x, z);
        Ground g = kinds[i];
        float h = heights[i];
        float out = outside(x, z);
        if (wet(g)) {
            float d = static_cast<float>(std::min<int>(shore[i], 5)) + out * 0.5f;
            return kWaterLevel - 0.18f - 0.2f * std::min(d, 6.0f);
        }
        if (g == Ground::Blocked) h += 0.35f + 0.55f * hash01(x, z, static_cast<int>(t.seed) + 7);
        if (g == Ground::Marble || g == Ground::Copper) h += 0.12f;
        float wx = static_cast<float>(x) + t.originX, wz = static_cast<float>(z) + t.originZ;
        // Country beyond the map rises into hills; a battlefield rolls a little everywhere.
        float roll = valueNoise(wx, wz, 9, t.seed) * 0.7f + valueNoise(wx, wz, 23, t.seed + 3) * 1.3f;
        h += roll * std::min(1.0f, out / 14.0f) * 2.2f + roll * t.hills;
        return h;
    }
};

struct Axis {
    std::vector<int> at;  // corner positions in tiles from the map's low edge
    std::vector<int> chunk;
    int chunks = 0;
};

Axis makeAxis(int n, int margin) {
    Axis a;
    for (int v = -margin; v < 0; v += 4) a.at.push_back(v);
    for (int v = 0; v <= n; ++v) a.at.push_back(v);
    for (int v = n + 4; v <= n + margin; v += 4) a.at.push_back(v);
    for (size_t i = 0; i + 1 < a.at.size(); ++i) {
        int c = static_cast<int>(std::floor(static_cast<float>(a.at[i] + margin) / kChunk));
        a.chunk.push_back(c);
        a.chunks = std::max(a.chunks, c + 1);
    }
    return a;
}

// Whether the cells from corner i and i + 1 along an axis are as wide as each other: the
// half-resolution copy makes one of them (two tiles of the map, or eight of the country around
// it, whose cells are four tiles wide).
bool pairable(const Axis& a, size_t i) { return a.at[i + 2] - a.at[i + 1] == a.at[i + 1] - a.at[i]; }

int chunkOfTile(float x, float z, int margin, int chunksX) {
    int cx = static_cast<int>(std::floor((x + static_cast<float>(margin)) / kChunk));
    int cz = static_cast<int>(std::floor((z + static_cast<float>(margin)) / kChunk));
    return std::clamp(cz, 0, chunksX - 1) * chunksX + std::clamp(cx, 0, chunksX - 1);
}

void addDetail(std::vector<std::array<std::vector<Instance>, kShapes>>& per, int chunk, Shape s, V3 base,
               V3 size, float yaw, uint32_t rgb, float shade = 1) {
    Instance in;
    fillInstance(in, placeAt(base, size, yaw), rgb, 1, shade);
    per[static_cast<size_t>(chunk)][static_cast<size_t>(s)].push_back(in);
}

void flatten(std::vector<std::array<std::vector<Instance>, kShapes>>& per,
             std::array<std::vector<Instance>, kShapes>& out, std::vector<DetailChunk>& chunks) {
    chunks.assign(per.size(), {});
    for (int s = 0; s < kShapes; ++s) {
        out[static_cast<size_t>(s)].clear();
        for (size_t c = 0; c < per.size(); ++c) {
            auto& v = per[c][static_cast<size_t>(s)];
            chunks[c].first[static_cast<size_t>(s)] =
                static_cast<uint32_t>(out[static_cast<size_t>(s)].size());
            chunks[c].count[static_cast<size_t>(s)] = static_cast<uint32_t>(v.size());
            out[static_cast<size_t>(s)].insert(out[static_cast<size_t>(s)].end(), v.begin(), v.end());
        }
    }
}

using Details = std::vector<std::array<std::vector<Instance>, kShapes>>;

bool woodAt(const TerrainSource& t, int x, int z, bool outside = false) {
    if (x < 0 || z < 0 || x >= t.size || z >= t.size) return outside;
    return t.kind && t.kind(x, z) == Ground::Forest;
}

bool builtAt(const TerrainSource& t, int x, int z) {
    return t.occupied && x >= 0 && z >= 0 && x < t.size && z < t.size && t.occupied(x, z);
}

// Open land next to a wood, where a young tree or a bush may stand (but not against a building).
bool besideWood(const TerrainSource& t, int x, int z) {
    if (builtAt(t, x - 1, z) || builtAt(t, x + 1, z) || builtAt(t, x, z - 1) || builtAt(t, x, z + 1))
        return false;
    return woodAt(t, x - 1, z) || woodAt(t, x + 1, z) || woodAt(t, x, z - 1) || woodAt(t, x, z + 1);
}

// A square block of wood with nothing built on it, from its low corner.
bool woodBlock(const TerrainSource& t, int bx, int bz, int side) {
    for (int x = bx; x < bx + side; ++x)
        for (int z = bz; z < bz + side; ++z)
            if (!woodAt(t, x, z) || (t.occupied && t.occupied(x, z))) return false;
    return true;
}

// A tint close to white: trees of one kind differ a little in shade and hue.
uint32_t leafTint(float r) { return mixRgb(r < 0.5f ? 0xE4F0C0 : 0xFFF4D8, 0xFFFFFF, 0.4f + 0.6f * r); }

// One tree of a species (0 pine, 1 broadleaf, 2 cypress), `size` about 1, standing at `at`.
// Only a tree that can be seen from the open shows its trunk; inside a wood the crowns hide it.
void addTree(Details& near, int chunk, int species, V3 at, float size, float yaw, float r, bool trunk) {
    static constexpr Shape kShape[] = {Shape::Pine, Shape::Broadleaf, Shape::Cypress};
    static constexpr float kWidth[] = {0.85f, 1.0f, 0.4f}, kHeight[] = {1.15f, 0.85f, 1.6f},
                           kTrunk[] = {0.4f, 0.35f, 0.05f};
    float w = kWidth[species] * size, h = kHeight[species] * size, stem = kTrunk[species] * size;
    if (trunk && species != 2)
        addDetail(near, chunk, Shape::Pyramid, at, {0.12f * size, stem + 0.3f * h, 0.12f * size}, yaw,
                  0x5E3B1C);
    addDetail(near, chunk, kShape[species], {at.x, at.y + (trunk ? stem : 0.35f * stem), at.z}, {w, h, w},
              yaw, leafTint(r), 0.86f + 0.26f * r);
}

// A forest tile: two to four trees in a jittered three-by-three grid, so they crowd without
// standing in one another, thicker in some stretches than others and thinner at the wood's edge;
// stands of pines and of broadleaves with a cypress here and there, and some undergrowth.
// Far away eight crowns stand for each four-by-four block of wood, four for a two-by-two one.
template <class GroundAt>
void addWood(const TerrainSource& t, Details& near, Details& far, int chunk, int x, int z,
             const GroundAt& ground) {
    const int seed = static_cast<int>(t.seed);
    const float wx = static_cast<float>(x) + t.originX, wz = static_cast<float>(z) + t.originZ;
    const float thick = valueNoise(wx, wz, 4.5f, t.seed + 5), pines = valueNoise(wx, wz, 7, t.seed + 9);
    // Open sides inside the map: the wood goes on beyond the map's edge.
    int open = !woodAt(t, x - 1, z, true) + !woodAt(t, x + 1, z, true) + !woodAt(t, x, z - 1, true) +
               !woodAt(t, x, z + 1, true);
    // Beside a building the trees stay small and keep to the tile's middle, so no crown reaches
    // into its walls.
    bool cramped = false;
    for (int i = 0; i < 9; ++i) cramped = cramped || builtAt(t, x + i % 3 - 1, z + i / 3 - 1);
    if (cramped) open = std::max(open, 1);
    const int trees = std::max(1, 2 + (thick > 0.55f) + (thick > 0.75f) - (open > 1));
    int cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 8; i > 0; --i)
        std::swap(cells[i],
                  cells[static_cast<int>(hash01(x, z, seed + 200 + i) * static_cast<float>(i + 1))]);
    for (int i = 0; i < trees; ++i) {
        float fx = (static_cast<float>(cells[i] % 3) + 0.2f + 0.6f * hash01(x, z, seed + 31 + i)) / 3,
              fz = (static_cast<float>(cells[i] / 3) + 0.2f + 0.6f * hash01(x, z, seed + 41 + i)) / 3;
        float r = hash01(x, z, seed + 71 + i);
        float size = (0.8f + 0.55f * hash01(x, z, seed + 51 + i)) * (cramped ? 0.55f : (open ? 0.85f : 1.0f));
        if (cramped) fx = 0.3f + 0.4f * fx, fz = 0.3f + 0.4f * fz;
        float pick = hash01(x, z, seed + 61 + i);
        int species = pick < 0.12f ? 2 : (pick < 0.12f + 0.88f * pines ? 0 : 1);
        // A trunk shows only on a tree in the row facing the open: the row hides those behind it.
        const int col = cells[i] % 3, row = cells[i] / 3;
        const bool seen =
            (col == 0 && !woodAt(t, x - 1, z, true)) || (col == 2 && !woodAt(t, x + 1, z, true)) ||
            (row == 0 && !woodAt(t, x, z - 1, true)) || (row == 2 && !woodAt(t, x, z + 1, true));
        addTree(near, chunk, species, {wx + fx, ground(fx, fz) - 0.04f, wz + fz}, size, r * 360, r, seen);
    }
    if (hash01(x, z, seed + 81) < 0.28f - 0.2f * thick) {
        // Undergrowth in the free cell after the trees.
        int cell = cells[trees];
        float fx = (static_cast<float>(cell % 3) + 0.5f) / 3, fz = (static_cast<float>(cell / 3) + 0.5f) / 3;
        if (cramped) fx = 0.3f + 0.4f * fx, fz = 0.3f + 0.4f * fz;
        float r = hash01(x, z, seed + 91);
        addDetail(near, chunk, Shape::Shrub, {wx + fx, ground(fx, fz) - 0.03f, wz + fz},
                  {0.45f + 0.25f * r, 0.28f + 0.12f * r, 0.45f + 0.25f * r}, r * 180, leafTint(r),
                  0.9f + 0.2f * r);
    }
    // The far crowns, from the largest whole block of wood this tile is part of.
    const float r = hash01(x, z, seed + 101);
    const float yaw = static_cast<float>(static_cast<int>(r * 4) * 90);
    for (int side : {4, 2}) {
        const int bx = x - x % side, bz = z - z % side;
        if (!woodBlock(t, bx, bz, side)) continue;
        if (bx != x || bz != z) return;  // the block's crowns stand for this tile
        float half = static_cast<float>(side) / 2;
        addDetail(far, chunk, side == 4 ? Shape::Wood : Shape::Grove,
                  {wx + half, ground(half, half) - 0.05f, wz + half},
                  {static_cast<float>(side), 1.3f + 0.4f * thick, static_cast<float>(side)}, yaw, leafTint(r),
                  0.9f + 0.2f * r);
        return;
    }
    addDetail(far, chunk, Shape::Cone, {wx + 0.5f, ground(0.5f, 0.5f) - 0.05f, wz + 0.5f}, {1.0f, 1.4f, 1.0f},
              yaw, pines > 0.5f ? 0x2F5A2A : 0x4A7A2E, 0.9f + 0.2f * r);
}

// A young tree or a bush where open land meets a wood, so the wood has no hard edge.
template <class GroundAt>
void addSapling(Details& near, int chunk, int x, int z, int seed, V3 tile, const GroundAt& ground) {
    float fx = 0.2f + 0.6f * hash01(x, z, seed + 111), fz = 0.2f + 0.6f * hash01(x, z, seed + 112);
    float r = hash01(x, z, seed + 113);
    V3 at{tile.x + fx, ground(fx, fz) - 0.04f, tile.z + fz};
    if (r < 0.45f)
        addDetail(near, chunk, Shape::Shrub, at, {0.45f, 0.3f, 0.45f}, r * 360, leafTint(r), 1.05f);
    else
        addTree(near, chunk, r < 0.75f ? 0 : 1, at, 0.5f + 0.4f * r, r * 360, r, true);
}

void upsampleForDistance(GroundMesh& g) {
    // Four texels a corner: eight came within a step or two closer to the filtered colours but
    // cost the window's process about 10 MB more at its peak (the copy here and the driver's),
    // which the memory budget does not leave.
    const int n = g.texSize, k = std::min(4, 2048 / std::max(n, 1)), big = n * k;
    g.farTexels = k < 4 ? 0 : k;
    if (!g.farTexels) return;
    g.textureFar.assign(static_cast<size_t>(big) * static_cast<size_t>(big), 0);
    // Texel j of the large texture covers what the small one's texel space holds from (j - k/2)
    // to (j + 1 - k/2) k-ths of a texel: it takes the filtered colour at the middle of that.
    std::vector<int> lo(static_cast<size_t>(big)), hi(lo.size());
    std::vector<float> w(lo.size());
    for (int j = 0; j < big; ++j) {
        float at = std::clamp((static_cast<float>(j) + 0.5f) / static_cast<float>(k) - 0.5f, 0.0f,
                              static_cast<float>(n - 1));
        lo[static_cast<size_t>(j)] = static_cast<int>(at);
        hi[static_cast<size_t>(j)] = std::min(lo[static_cast<size_t>(j)] + 1, n - 1);
        w[static_cast<size_t>(j)] = at - static_cast<float>(lo[static_cast<size_t>(j)]);
    }
    auto texel = [&](int x, int z, int shift) {
        return static_cast<float>(
            (g.texture[static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x)] >> shift) &
            255);
    };
    for (int v = 0; v < big; ++v)
        for (int u = 0; u < big; ++u) {
            const size_t iu = static_cast<size_t>(u), iv = static_cast<size_t>(v);
            uint32_t out = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                float a = texel(lo[iu], lo[iv], shift) +
                          (texel(hi[iu], lo[iv], shift) - texel(lo[iu], lo[iv], shift)) * w[iu],
                      b = texel(lo[iu], hi[iv], shift) +
                          (texel(hi[iu], hi[iv], shift) - texel(lo[iu], hi[iv], shift)) * w[iu];
                out |= static_cast<uint32_t>(std::lround(a + (b - a) * w[iv])) << shift;
            }
            g.textureFar[iv * static_cast<size_t>(big) + iu] = out;
        }
}

// The light a surface of normal n gets from the city's sun, as the shaders work it out.
float sunlit(V3 n) {
    const V3 sun = normalize({0.4f, 1, 0.3f});
    return 0.42f + 0.16f * (0.5f + 0.5f * n.y) + 0.52f * std::max(0.0f, dot(n, sun));
}

bool sameWater(const Vtx& a, const Vtx& b) { return a.n[0] == b.n[0] && std::equal(a.c, a.c + 4, b.c); }

// Whether every corner of the water cells between corners (i0, j0) and (i1, j1) is the same.
template <class At>
bool uniformWater(const MeshData& water, const At& at, size_t i0, size_t i1, size_t j0, size_t j1) {
    for (size_t i = i0; i <= i1; ++i)
        for (size_t j = j0; j <= j1; ++j)
            if (!sameWater(water.verts[at(i, j)], water.verts[at(i0, j0)])) return false;
    return true;
}

bool sameGround(const Vtx& a, const Vtx& b) { return a.p[1] == b.p[1] && std::equal(a.n, a.n + 3, b.n); }

// Whether cell (a1, b1) of the half-resolution grid (its corners xs[a] by zs[b]) continues a
// strip from cell (a0, b0) along one axis without changing across it: of the same size, with
// the same vertices (by `same`) on each side of the strip as where it starts. A strip is then
// drawn as one quad exactly as its cells would be. Strips do not widen: across them the
// ground changes, and a wider quad would leave out the corners between.
template <class At, class Same>
bool sameSection(const std::vector<Vtx>& v, const At& at, const Axis& ax,
                 const std::vector<std::pair<size_t, size_t>>& xs,
                 const std::vector<std::pair<size_t, size_t>>& zs, size_t a0, size_t a1, size_t b0, size_t b1,
                 const Same& same) {
    auto size = [&](std::pair<size_t, size_t> c) {
        return std::pair{c.second - c.first, ax.at[c.second] - ax.at[c.first]};
    };
    if (a0 == a1 && b0 != b1 && size(zs[b0]) == size(zs[b1])) {
        for (size_t i : {xs[a0].first, xs[a0].second})
            for (size_t j : {zs[b1].first, zs[b1].second})
                if (!same(v[at(i, j)], v[at(i, zs[b0].first)])) return false;
        return true;
    }
    if (b0 == b1 && a0 != a1 && size(xs[a0]) == size(xs[a1])) {
        for (size_t j : {zs[b0].first, zs[b0].second})
            for (size_t i : {xs[a1].first, xs[a1].second})
                if (!same(v[at(i, j)], v[at(xs[a0].first, j)])) return false;
        return true;
    }
    return false;
}

}  // namespace

void mergeRectangles(std::vector<uint8_t>& cells, size_t nx, size_t nz,
                     const std::function<bool(size_t, size_t, size_t, size_t)>& same,
                     const std::function<void(size_t, size_t, size_t, size_t)>& emit) {
    // Greedy: from each cell left, as far along z as the run goes, then as many whole rows
    // along x as match it.
    auto alike = [&](size_t a0, size_t b0, size_t a, size_t b) {
        return cells[a * nz + b] && same(a0, a, b0, b);
    };
    for (size_t a = 0; a < nx; ++a)
        for (size_t b = 0; b < nz; ++b) {
            if (!cells[a * nz + b]) continue;
            size_t b1 = b + 1;
            while (b1 < nz && alike(a, b, a, b1)) ++b1;
            size_t a1 = a + 1;
            while (a1 < nx) {
                bool row = true;
                for (size_t k = b; k < b1 && row; ++k) row = alike(a, b, a1, k);
                if (!row) break;
                ++a1;
            }
            for (size_t i = a; i < a1; ++i)
                for (size_t k = b; k < b1; ++k) cells[i * nz + k] = 0;
            emit(a, a1 - 1, b, b1 - 1);
        }
}

float GroundMesh::heightAt(float x, float z) const {
    if (size <= 0 || corners.empty()) return 0;
    float fx = std::clamp(x - originX, 0.0f, static_cast<float>(size)),
          fz = std::clamp(z - originZ, 0.0f, static_cast<float>(size));
    int ix = std::min(static_cast<int>(fx), size - 1), iz = std::min(static_cast<int>(fz), size - 1);
    float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    auto c = [&](int a, int b) {
        return corners[static_cast<size_t>(a) * static_cast<size_t>(size + 1) + b];
    };
    float h0 = c(ix, iz) + (c(ix + 1, iz) - c(ix, iz)) * tx,
          h1 = c(ix, iz + 1) + (c(ix + 1, iz + 1) - c(ix, iz + 1)) * tx;
    return h0 + (h1 - h0) * tz;
}

float plinthFoot(const GroundMesh& g, float x0, float z0, float x1, float z1) {
    if (g.size <= 0 || g.corners.empty()) return 0;
    // The grid corners of the footprint and two tiles around it: the coarse ground's cells are
    // two tiles wide, and a line of sight into the water crosses its surface near the plinth.
    auto corner = [&](float v, float origin) {
        return std::clamp(static_cast<int>(std::floor(v - origin)), 0, g.size);
    };
    const int i0 = corner(x0 - 2, g.originX), i1 = corner(x1 + 3, g.originX), j0 = corner(z0 - 2, g.originZ),
              j1 = corner(z1 + 3, g.originZ);
    float lo = 1e9f, hi = -1e9f;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            float h =
                g.corners[static_cast<size_t>(i) * static_cast<size_t>(g.size + 1) + static_cast<size_t>(j)];
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    if (hi < kSubmerged) return kWaterLevel - kWaveTrough;
    return lo - 0.05f;
}

bool clearOfHaze(const GroundChunk& ch, V3 eye, float start, float end) {
    // The shaders' haze: f = clamp((d - start) / max(end - start, 1)), mixed in as f * f.
    const float dx = std::max(std::fabs(eye.x - ch.minX), std::fabs(eye.x - ch.maxX)),
                dy = std::max(std::fabs(eye.y - ch.minY), std::fabs(eye.y - ch.maxY)),
                dz = std::max(std::fabs(eye.z - ch.minZ), std::fabs(eye.z - ch.maxZ));
    const float f = (std::sqrt(dx * dx + dy * dy + dz * dz) - start) / std::max(end - start, 1.0f);
    return f <= 0 || f * f < 0.5f / 255;
}

GroundMesh buildGround(const TerrainSource& t) {
    GroundMesh g;
    g.size = t.size;
    g.originX = t.originX;
    g.originZ = t.originZ;
    if (t.size <= 0) return g;
    Sampler s(t);
    const int n = t.size, margin = (t.margin / 4) * 4;
    Axis ax = makeAxis(n, margin);
    const size_t nx = ax.at.size();
    // Corner heights and colours on the whole (uneven) grid.
    std::vector<float> h(nx * nx);
    std::vector<uint32_t> col(nx * nx);
    std::vector<float> shade(nx * nx, 1.0f);
    auto at = [&](size_t i, size_t j) { return i * nx + j; };
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j < nx; ++j) {
            int X = ax.at[i], Z = ax.at[j];
            float sum = 0;
            int r = 0, gch = 0, b = 0, forest = 0, water = 0;
            for (int k = 0; k < 4; ++k) {
                int tx = X - 1 + (k & 1), tz = Z - 1 + (k >> 1);
                sum += s.effHeight(tx, tz);
                Ground kind = s.kind(tx, tz);
                size_t ti = s.clampIdx(tx, tz);
                uint32_t c = t.color ? t.color(std::clamp(tx, 0, n - 1), std::clamp(tz, 0, n - 1))
                                     : groundColour(kind);
                if (!t.color && !wet(kind) && s.shore[ti] <= 2 && kind != Ground::Blocked)
                    c = mixRgb(c, 0xE2CF98, s.shore[ti] == 1 ? 0.85f : 0.45f);  // the beach
                if (kind == Ground::Fertile) {
                    // Wild fields in patches of their own hue, striped with furrows.
                    float f = hash01(tx / 3, tz / 3, static_cast<int>(t.seed) + 11);
                    c = mixRgb(c, f < 0.33f ? 0xA8A448 : (f < 0.66f ? 0x6E8C36 : 0x98863E), 0.45f);
                    bool alongX = hash01(tx / 3, tz / 3, static_cast<int>(t.seed) + 111) < 0.5f;
                    if (((alongX ? Z : X) & 1) != 0) c = mixRgb(c, 0x6A5A34, 0.3f);
                }
                if (wet(kind)) ++water;
                if (kind == Ground::Forest) ++forest;
                r += static_cast<int>((c >> 16) & 255);
                gch += static_cast<int>((c >> 8) & 255);
                b += static_cast<int>(c & 255);
            }
            h[at(i, j)] = sum / 4;
            uint32_t c = static_cast<uint32_t>(r / 4) << 16 | static_cast<uint32_t>(gch / 4) << 8 |
                         static_cast<uint32_t>(b / 4);
            float wx = static_cast<float>(X) + t.originX, wz = static_cast<float>(Z) + t.originZ;
            // A little texture: patches of greener and drier ground, and a grain per corner.
            float patch = valueNoise(wx, wz, 6, t.seed + 5);
            if (water < 4)
                c = mixRgb(c, patch < 0.5f ? 0x7E9446 : 0xC4B27A,
                           std::min(1.0f, std::fabs(patch - 0.5f) * 1.4f));
            if (h[at(i, j)] > 0.9f && water == 0)
                c = mixRgb(c, 0x8A8A6A, std::min(0.6f, (h[at(i, j)] - 0.9f) * 0.4f));
            col[at(i, j)] = c;
            shade[at(i, j)] =
                (0.94f + 0.1f * hash01(X, Z, static_cast<int>(t.seed))) * (1.0f - 0.07f * forest);
        }
    // Baked ambient occlusion: a corner in a hollow or beside a rise gets less sky.
    for (size_t i = 1; i + 1 < nx; ++i)
        for (size_t j = 1; j + 1 < nx; ++j) {
            float c = h[at(i, j)];
            float occl = std::max(0.0f, h[at(i - 1, j)] - c) + std::max(0.0f, h[at(i + 1, j)] - c) +
                         std::max(0.0f, h[at(i, j - 1)] - c) + std::max(0.0f, h[at(i, j + 1)] - c);
            shade[at(i, j)] *= 1.0f - std::min(0.35f, occl * 0.3f);
        }
    g.corners.resize(static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1));
    const size_t off = static_cast<size_t>(margin / 4);
    for (int X = 0; X <= n; ++X)
        for (int Z = 0; Z <= n; ++Z)
            g.corners[static_cast<size_t>(X) * static_cast<size_t>(n + 1) + static_cast<size_t>(Z)] =
                h[at(off + static_cast<size_t>(X), off + static_cast<size_t>(Z))];

    // Vertices: ground and the water surface share the grid.
    g.ground.verts.resize(nx * nx);
    g.water.verts.resize(nx * nx);
    g.texture.assign(nx * nx, 0);
    g.texSize = static_cast<int>(nx);
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j < nx; ++j) {
            float x = static_cast<float>(ax.at[i]) + t.originX, z = static_cast<float>(ax.at[j]) + t.originZ;
            size_t i0 = i ? i - 1 : i, i1 = i + 1 < nx ? i + 1 : i, j0 = j ? j - 1 : j,
                   j1 = j + 1 < nx ? j + 1 : j;
            float dx = static_cast<float>(ax.at[i1] - ax.at[i0]),
                  dz = static_cast<float>(ax.at[j1] - ax.at[j0]);
            V3 nrm = normalize({-(h[at(i1, j)] - h[at(i0, j)]) / dx, 1, -(h[at(i, j1)] - h[at(i, j0)]) / dz});
            uint32_t c = col[at(i, j)];
            float sh = shade[at(i, j)];
            auto byte = [&](int shift) {
                return static_cast<uint32_t>(
                    std::clamp(static_cast<float>((c >> shift) & 255) * sh, 0.0f, 255.0f));
            };
            // RGBA bytes in memory order for the upload.
            g.texture[j * nx + i] = byte(16) | byte(8) << 8 | byte(0) << 16 | 0xFF000000u;
            g.ground.verts[at(i, j)] = {{x, h[at(i, j)], z},
                                        {nrm.x, nrm.y, nrm.z},
                                        {(static_cast<float>(i) + 0.5f) / static_cast<float>(nx),
                                         (static_cast<float>(j) + 0.5f) / static_cast<float>(nx), 0, 1}};
            // Water: foam at the shoreline, turquoise over the shallows, deep blue further out,
            // and the fishing grounds a darker green-blue.
            float depth = kWaterLevel - h[at(i, j)];
            bool fish = false;
            for (int k = 0; k < 4; ++k)
                if (s.kind(ax.at[i] - 1 + (k & 1), ax.at[j] - 1 + (k >> 1)) == Ground::Fish) fish = true;
            uint32_t wc =
                depth < 0.08f ? 0xE8F2F0 : mixRgb(0x3FA6B8, 0x1C4F8C, std::min(1.0f, (depth - 0.08f) / 0.8f));
            if (fish && depth >= 0.08f) wc = mixRgb(wc, 0x1E6E6A, 0.6f);
            float alpha =
                depth < 0.08f ? 0.75f : (depth >= kClearDepth ? 1.0f : std::min(0.93f, 0.5f + depth * 0.6f));
            float amp = std::clamp(depth * 1.5f, 0.15f, 1.0f);
            // Over the shallows the bed shows through: its colour is mixed into the water's here,
            // lit as the ground is under the city's sun (the water's light, flat, is taken out),
            // so the water is drawn opaque and the bed under it is not drawn at all.
            const float bedLight = sunlit(nrm) / sunlit({0, 1, 0});
            auto channel = [&](int shift) {
                float bed =
                    static_cast<float>((g.texture[j * nx + i] >> (16 - shift)) & 255) / 255 * bedLight;
                return alpha * static_cast<float>((wc >> shift) & 255) / 255 +
                       (1 - alpha) * std::min(bed, 1.0f);
            };
            g.water.verts[at(i, j)] = {
                {x, kWaterLevel, z}, {amp, 1, 0}, {channel(16), channel(8), channel(0), 1}};
        }
    upsampleForDistance(g);
    // Triangles, chunk by chunk, so a chunk out of view is skipped in one go.
    const int cn = ax.chunks;
    // The two triangles of the rectangle between grid corners (i0, j0) and (i1, j1).
    auto quad = [&](std::vector<uint32_t>& out, size_t i0, size_t i1, size_t j0, size_t j1) {
        uint32_t a = static_cast<uint32_t>(at(i0, j0)), b = static_cast<uint32_t>(at(i1, j0)),
                 c = static_cast<uint32_t>(at(i1, j1)), d = static_cast<uint32_t>(at(i0, j1));
        out.insert(out.end(), {a, d, c, a, c, b});
    };
    // Appends a run of indices, noting where it starts and how long it is.
    auto appendRun = [](std::vector<uint32_t>& to, const std::vector<uint32_t>& run, uint32_t& first,
                        uint32_t& count) {
        first = static_cast<uint32_t>(to.size());
        count = static_cast<uint32_t>(run.size());
        to.insert(to.end(), run.begin(), run.end());
    };
    g.chunks.resize(static_cast<size_t>(cn) * static_cast<size_t>(cn));
    for (int cz = 0; cz < cn; ++cz)
        for (int cx = 0; cx < cn; ++cx) {
            GroundChunk& ch = g.chunks[static_cast<size_t>(cz * cn + cx)];
            ch.first = static_cast<uint32_t>(g.ground.idx.size());
            ch.waterFirst = static_cast<uint32_t>(g.water.idx.size());
            ch.minX = ch.minZ = 1e9f;
            ch.maxX = ch.maxZ = -1e9f;
            ch.minY = kWaterLevel - 0.2f;
            ch.maxY = kWaterLevel + 0.2f;
            // Flat cells are gathered into rectangles below; the rest are drawn one by one.
            std::vector<size_t> ci, cj;
            for (size_t i = 0; i + 1 < nx; ++i)
                if (ax.chunk[i] == cx) ci.push_back(i);
            for (size_t j = 0; j + 1 < nx; ++j)
                if (ax.chunk[j] == cz) cj.push_back(j);
            std::vector<uint8_t> flat(ci.size() * cj.size(), 0);
            std::vector<uint32_t> deep;
            for (size_t fi = 0; fi < ci.size(); ++fi) {
                const size_t i = ci[fi];
                for (size_t fj = 0; fj < cj.size(); ++fj) {
                    const size_t j = cj[fj];
                    uint32_t a = static_cast<uint32_t>(at(i, j)), b = static_cast<uint32_t>(at(i + 1, j)),
                             c = static_cast<uint32_t>(at(i + 1, j + 1)),
                             d = static_cast<uint32_t>(at(i, j + 1));
                    float lo = std::min({h[a], h[b], h[c], h[d]}), hi = std::max({h[a], h[b], h[c], h[d]});
                    // Deep sea bed never shows through the water above it: no need to draw it.
                    bool hidden = hi < kSubmerged;
                    // Split each quad along its flatter diagonal.
                    if (hidden) {
                    } else if (lo == hi) {
                        flat[fi * cj.size() + fj] = 1;
                    } else if (std::fabs(h[a] - h[c]) <= std::fabs(h[b] - h[d]))
                        g.ground.idx.insert(g.ground.idx.end(), {a, d, c, a, c, b});
                    else
                        g.ground.idx.insert(g.ground.idx.end(), {a, d, b, b, d, c});
                    ch.minY = std::min(ch.minY, lo);
                    ch.maxY = std::max(ch.maxY, hi);
                    ch.minX = std::min(ch.minX, g.ground.verts[a].p[0]);
                    ch.maxX = std::max(ch.maxX, g.ground.verts[c].p[0]);
                    ch.minZ = std::min(ch.minZ, g.ground.verts[a].p[2]);
                    ch.maxZ = std::max(ch.maxZ, g.ground.verts[c].p[2]);
                    if (hidden)
                        deep.insert(deep.end(), {a, d, c, a, c, b});
                    else if (lo < kWaterLevel + 0.02f)
                        g.water.idx.insert(g.water.idx.end(), {a, d, c, a, c, b});
                }
            }
            // Rectangles of flat cells at one height: one quad each.
            mergeRectangles(
                flat, ci.size(), cj.size(),
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    return h[at(ci[a0], cj[b0])] == h[at(ci[a1], cj[b1])];
                },
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    quad(g.ground.idx, ci[a0], ci[a1] + 1, cj[b0], cj[b1] + 1);
                });
            ch.count = static_cast<uint32_t>(g.ground.idx.size()) - ch.first;
            ch.waterCount = static_cast<uint32_t>(g.water.idx.size()) - ch.waterFirst;
            appendRun(g.water.idx, deep, ch.deepFirst, ch.deepCount);
        }
    // The half-resolution copy: two by two cells of one size become one, inside each chunk.
    for (int cz = 0; cz < cn; ++cz)
        for (int cx = 0; cx < cn; ++cx) {
            GroundChunk& ch = g.chunks[static_cast<size_t>(cz * cn + cx)];
            ch.coarseFirst = static_cast<uint32_t>(g.ground.idx.size());
            auto cells = [&](int c) {
                std::vector<std::pair<size_t, size_t>> out;  // (start, end corner) along an axis
                for (size_t i = 0; i + 1 < nx;) {
                    if (ax.chunk[i] != c) {
                        ++i;
                        continue;
                    }
                    size_t step = (i + 2 < nx && ax.chunk[i + 1] == c && pairable(ax, i)) ? 2 : 1;
                    out.push_back({i, i + step});
                    i += step;
                }
                return out;
            };
            auto xs = cells(cx), zs = cells(cz);
            std::vector<uint32_t> deep;
            auto hidden = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
                float hi = -1e9f;
                for (size_t i = i0; i <= i1; ++i)
                    for (size_t j = j0; j <= j1; ++j) hi = std::max(hi, h[at(i, j)]);
                return hi < kSubmerged;
            };
            // The open sea far away is flat and shaded per pixel: cells of one colour and wave
            // height all over are merged into rectangles, the rest drawn a cell each.
            // Near the shore the sea changes colour away from it: strips along the shore.
            std::vector<uint8_t> open(xs.size() * zs.size(), 0), ramp(open.size(), 0);
            for (size_t a = 0; a < xs.size(); ++a)
                for (size_t b = 0; b < zs.size(); ++b) {
                    auto [i0, i1] = xs[a];
                    auto [j0, j1] = zs[b];
                    if (!hidden(i0, i1, j0, j1)) continue;
                    (uniformWater(g.water, at, i0, i1, j0, j1) ? open : ramp)[a * zs.size() + b] = 1;
                }
            // A merged quad's long edges meet smaller cells' corners midway, where the rasteriser
            // could leave a pixel open between them: it reaches a little under its neighbours
            // (all of the sea is flat), with its corners' colours and waves.
            auto skirted = [&](size_t i0, size_t i1, size_t j0, size_t j1) {
                const uint32_t v = static_cast<uint32_t>(g.water.verts.size());
                for (auto [i, j] : {std::pair{i0, j0}, {i1, j0}, {i1, j1}, {i0, j1}}) {
                    Vtx corner = g.water.verts[at(i, j)];
                    corner.p[0] += i == i0 ? -kSkirt : kSkirt;
                    corner.p[2] += j == j0 ? -kSkirt : kSkirt;
                    g.water.verts.push_back(corner);
                }
                deep.insert(deep.end(), {v, v + 3, v + 2, v, v + 2, v + 1});
            };
            mergeRectangles(
                open, xs.size(), zs.size(),
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    return sameWater(g.water.verts[at(xs[a0].first, zs[b0].first)],
                                     g.water.verts[at(xs[a1].first, zs[b1].first)]);
                },
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    skirted(xs[a0].first, xs[a1].second, zs[b0].first, zs[b1].second);
                });
            mergeRectangles(
                ramp, xs.size(), zs.size(),
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    return sameSection(g.water.verts, at, ax, xs, zs, a0, a1, b0, b1, sameWater);
                },
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    if (a0 == a1 && b0 == b1)
                        quad(deep, xs[a0].first, xs[a0].second, zs[b0].first, zs[b0].second);
                    else
                        skirted(xs[a0].first, xs[a1].second, zs[b0].first, zs[b1].second);
                });
            std::vector<uint32_t> shallow;
            auto wetCell = [&](size_t i, size_t j) {
                return std::min({h[at(i, j)], h[at(i + 1, j)], h[at(i, j + 1)], h[at(i + 1, j + 1)]}) <
                       kWaterLevel + 0.02f;
            };
            // Flat cells, all their corners at one height, are merged as on the fine grid; sloping
            // ones into strips along which they do not change (a straight beach).
            std::vector<uint8_t> level(xs.size() * zs.size(), 0), slope(level.size(), 0);
            for (size_t ca = 0; ca < xs.size(); ++ca)
                for (size_t cb = 0; cb < zs.size(); ++cb) {
                    auto [i0, i1] = xs[ca];
                    auto [j0, j1] = zs[cb];
                    if (hidden(i0, i1, j0, j1)) continue;
                    // The see-through water over the shallows: a quad for the whole cell, unless
                    // part of it is deep (drawn opaque above), where it goes cell by cell.
                    bool wetAny = false, deepAny = false, flat = true;
                    for (size_t i = i0; i < i1; ++i)
                        for (size_t j = j0; j < j1; ++j) {
                            bool deepHere = hidden(i, i + 1, j, j + 1);
                            if (deepHere) quad(deep, i, i + 1, j, j + 1);
                            deepAny = deepAny || deepHere;
                            wetAny = wetAny || (!deepHere && wetCell(i, j));
                        }
                    for (size_t i = i0; i <= i1; ++i)
                        for (size_t j = j0; j <= j1; ++j) flat = flat && h[at(i, j)] == h[at(i0, j0)];
                    if (wetAny && !deepAny)
                        quad(shallow, i0, i1, j0, j1);
                    else if (wetAny)
                        for (size_t i = i0; i < i1; ++i)
                            for (size_t j = j0; j < j1; ++j)
                                if (!hidden(i, i + 1, j, j + 1) && wetCell(i, j))
                                    quad(shallow, i, i + 1, j, j + 1);
                    uint32_t a = static_cast<uint32_t>(at(i0, j0)), b = static_cast<uint32_t>(at(i1, j0)),
                             c = static_cast<uint32_t>(at(i1, j1)), d = static_cast<uint32_t>(at(i0, j1));
                    if (std::max({h[a], h[b], h[c], h[d]}) < kSubmerged) continue;
                    (flat ? level : slope)[ca * zs.size() + cb] = 1;
                }
            mergeRectangles(
                level, xs.size(), zs.size(),
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    return h[at(xs[a0].first, zs[b0].first)] == h[at(xs[a1].first, zs[b1].first)];
                },
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    quad(g.ground.idx, xs[a0].first, xs[a1].second, zs[b0].first, zs[b1].second);
                });
            mergeRectangles(
                slope, xs.size(), zs.size(),
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    return sameSection(g.ground.verts, at, ax, xs, zs, a0, a1, b0, b1, sameGround);
                },
                [&](size_t a0, size_t a1, size_t b0, size_t b1) {
                    quad(g.ground.idx, xs[a0].first, xs[a1].second, zs[b0].first, zs[b1].second);
                });
            ch.coarseCount = static_cast<uint32_t>(g.ground.idx.size()) - ch.coarseFirst;
            appendRun(g.water.idx, deep, ch.deepCoarseFirst, ch.deepCoarseCount);
            appendRun(g.water.idx, shallow, ch.shallowCoarseFirst, ch.shallowCoarseCount);
        }
    // The stitches, after every chunk's own triangles so those stay in one run.
    for (int cz = 0; cz < cn; ++cz)
        for (int cx = 0; cx < cn; ++cx) {
            GroundChunk& ch = g.chunks[static_cast<size_t>(cz * cn + cx)];
            std::vector<size_t> is, js;
            for (size_t i = 0; i + 1 < nx; ++i)
                if (ax.chunk[i] == cx) is.push_back(i);
            for (size_t j = 0; j + 1 < nx; ++j)
                if (ax.chunk[j] == cz) js.push_back(j);
            if (is.empty() || js.empty()) continue;
            const size_t x0 = is.front(), x1 = is.back() + 1, z0 = js.front(), z1 = js.back() + 1;
            // Along an edge, the corners the half-resolution copy steps over (as it does in
            // `cells` above: two cells of one size, inside the chunk).
            auto side = [&](int k, size_t fixed, const std::vector<size_t>& along) {
                ch.stitchFirst[static_cast<size_t>(k)] = static_cast<uint32_t>(g.ground.idx.size());
                for (size_t n = 0; n < along.size();) {
                    size_t a = along[n];
                    bool pair = n + 1 < along.size() && pairable(ax, a);
                    if (pair) {
                        auto v = [&](size_t m) {
                            return static_cast<uint32_t>(k < 2 ? at(fixed, m) : at(m, fixed));
                        };
                        uint32_t A = v(a), M = v(a + 1), B = v(a + 2);
                        float line = (g.ground.verts[A].p[1] + g.ground.verts[B].p[1]) / 2,
                              mid = g.ground.verts[M].p[1];
                        if (mid != line &&
                            std::max({g.ground.verts[A].p[1], mid, g.ground.verts[B].p[1]}) >= kSubmerged)
                            g.ground.idx.insert(g.ground.idx.end(),
                                                {A, M, B, A, B, M});  // seen from either side
                    }
                    n += pair ? 2 : 1;
                }
                ch.stitchCount[static_cast<size_t>(k)] =
                    static_cast<uint32_t>(g.ground.idx.size()) - ch.stitchFirst[static_cast<size_t>(k)];
            };
            side(0, x0, js);
            side(1, x1, js);
            side(2, z0, is);
            side(3, z1, is);
        }
    buildDetails(t, g);
    return g;
}

void buildDetails(const TerrainSource& t, GroundMesh& g) {
    const int n = t.size, margin = (t.margin / 4) * 4;
    if (n <= 0) return;
    Axis ax = makeAxis(n, margin);
    const int cn = ax.chunks;
    std::vector<std::array<std::vector<Instance>, kShapes>> near(static_cast<size_t>(cn * cn)),
        far(near.size());
    g.shoals.clear();
    const int seed = static_cast<int>(t.seed);
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) {
            Ground k = t.kind ? t.kind(x, z) : Ground::Land;
            float wx = static_cast<float>(x) + t.originX, wz = static_cast<float>(z) + t.originZ;
            if (k == Ground::Fish && (x + z) % 2 == 0)
                g.shoals.push_back({wx + 0.5f, kWaterLevel, wz + 0.5f});
            if (t.occupied && t.occupied(x, z)) continue;
            int c = chunkOfTile(static_cast<float>(x), static_cast<float>(z), margin, cn);
            auto ground = [&](float fx, float fz) { return g.heightAt(wx + fx, wz + fz); };
            float r1 = hash01(x, z, seed + 21), r2 = hash01(x, z, seed + 22), r3 = hash01(x, z, seed + 23);
            if (k == Ground::Forest) {
                addWood(t, near, far, c, x, z, ground);
            } else if (k == Ground::Land && besideWood(t, x, z) && r1 < 0.4f) {
                addSapling(near, c, x, z, seed, {wx, 0, wz}, ground);
            } else if (k == Ground::Blocked || k == Ground::Marble || k == Ground::Copper) {
                uint32_t rock = k == Ground::Marble ? 0xE6E4DE : (k == Ground::Copper ? 0xA0643A : 0x8A8276);
                int rocks = 1 + (r1 > 0.5f);
                for (int i = 0; i < rocks; ++i) {
                    float fx = 0.2f + 0.6f * hash01(x, z, seed + 81 + i),
                          fz = 0.2f + 0.6f * hash01(x, z, seed + 91 + i);
                    float size = 0.45f + 0.6f * hash01(x, z, seed + 101 + i);
                    V3 at{wx + fx, ground(fx, fz) - 0.12f, wz + fz};
                    Shape sh = (k == Ground::Marble && i == 1) ? Shape::Box : Shape::Blob;
                    addDetail(near, c, sh, at, {size, size * (0.5f + 0.4f * r2), size * 0.8f}, r3 * 180, rock,
                              0.85f + 0.25f * r2);
                    if (i == 0)
                        addDetail(far, c, Shape::Blob, at, {size, size * 0.7f, size * 0.8f}, r3 * 180, rock);
                }
                if (k == Ground::Copper && r2 > 0.4f)  // green weathering on the ore
                    addDetail(near, c, Shape::Blob, {wx + 0.5f, ground(0.5f, 0.5f) - 0.05f, wz + 0.3f},
                              {0.35f, 0.25f, 0.3f}, 0, 0x5F9A7A);
            } else if (k == Ground::Tower) {
                // The site for a watch tower: a stone ring, and a pole with a banner on its first tile.
                bool first = (x == 0 || !t.kind || t.kind(x - 1, z) != Ground::Tower) &&
                             (z == 0 || !t.kind || t.kind(x, z - 1) != Ground::Tower);
                for (int i = 0; i < 4; ++i) {
                    float fx = i % 2 ? 0.85f : 0.15f, fz = i / 2 ? 0.85f : 0.15f;
                    addDetail(near, c, Shape::Blob, {wx + fx, ground(fx, fz) - 0.03f, wz + fz},
                              {0.18f, 0.14f, 0.18f}, 0, 0xD8D2C4);
                }
                if (first) {
                    float y = ground(0.5f, 0.5f);
                    addDetail(near, c, Shape::Cyl, {wx + 0.5f, y, wz + 0.5f}, {0.07f, 1.6f, 0.07f}, 0,
                              0x6A4A2A);
                    addDetail(near, c, Shape::Box, {wx + 0.75f, y + 1.2f, wz + 0.5f}, {0.45f, 0.35f, 0.03f},
                              0, 0xC8302A);
                    addDetail(far, c, Shape::Cyl, {wx + 0.5f, y, wz + 0.5f}, {0.15f, 1.6f, 0.15f}, 0,
                              0xC8302A);
                }
            } else if (k == Ground::Land && r1 > 0.975f) {
                // Now and then a bush or a stone on open land.
                V3 at{wx + 0.3f + 0.4f * r2, ground(0.5f, 0.5f) - 0.03f, wz + 0.3f + 0.4f * r3};
                if (r2 > 0.4f)
                    addDetail(near, c, Shape::Shrub, at, {0.45f, 0.32f, 0.45f}, r3 * 90, 0xFFFFFF, 1.25f);
                else
                    addDetail(near, c, Shape::Blob, at, {0.45f, 0.32f, 0.45f}, r3 * 90, 0xA89E8A);
            }
        }
    flatten(near, g.detail, g.detailChunks);
    flatten(far, g.detailFar, g.detailFarChunks);
}

}  // namespace frontend
