#!/usr/bin/env python3
"""The city-view benchmark scene (2,500 buildings, 1280x720) in headless chromium beside the
desktop benchmark under Mesa's llvmpipe, measured in the same run.

  frame_bench.py BUILD_WEB_DIR DESKTOP_BENCH_BINARY [RUNS]

Prints min/median/max of each over RUNS runs (default 5), the load average and the ratio
(budget: the browser within 2x the desktop)."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402
import webdriver  # noqa: E402


def desktop_runs(binary, runs):
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary,
           "--benchmark_filter=BM_CityViewFrame/2500", "--benchmark_repetitions=%d" % runs,
           "--benchmark_format=json"]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    data = json.loads(out.stdout)
    return [b["real_time"] for b in data["benchmarks"] if b.get("run_type") == "iteration"]


BACKENDS = {
    # Chromium's own software WebGL, as the browser tests use it.
    "SwiftShader": [],
    # ANGLE on Mesa's EGL: the same llvmpipe rasteriser as the desktop figure.
    "ANGLE on Mesa llvmpipe": ["--use-angle=gles-egl", "--ignore-gpu-blocklist", "--enable-gpu"],
}


def browser_runs(web_dir, runs, extra):
    root = tempfile.mkdtemp(prefix="oikist-web-")
    profile = tempfile.mkdtemp(prefix="oikist-chromium-")
    for f in ("index.html", "oikist.js", "oikist.wasm", "oikist.data"):
        os.symlink(os.path.abspath(os.path.join(web_dir, f)), os.path.join(root, f))
    httpd = browser_test.serve(root)
    b = webdriver.Chromium(profile, 1280, 720, extra_args=extra)
    try:
        b.get("http://127.0.0.1:%d/index.html" % httpd.server_address[1])
        b.set_viewport(1280, 720)
        b.wait_for("window.Oikist && Oikist.ready", timeout=90)
        renderer = b.run("""var gl = document.createElement('canvas').getContext('webgl2');
            var d = gl.getExtension('WEBGL_debug_renderer_info');
            return d ? gl.getParameter(d.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);""")
        empty = b.run("return Module.ccall('oikist_bench_frame', 'number', ['number','number','number'], [0, 20, 1]);")
        full = [b.run("return Module.ccall('oikist_bench_frame', 'number', ['number','number','number'], [2500, 20, 1]);")
                for _ in range(runs)]
        return renderer, empty, full
    finally:
        b.quit()
        httpd.shutdown()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


def fmt(xs):
    return "min %.2f / median %.2f / max %.2f ms" % (min(xs), statistics.median(xs), max(xs))


def main():
    web_dir, bench = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    print("load average before: %.1f %.1f %.1f" % os.getloadavg())
    desk = desktop_runs(bench, runs)
    print("desktop llvmpipe, 2,500 buildings: " + fmt(desk))
    for name, extra in BACKENDS.items():
        renderer, empty, web = browser_runs(web_dir, runs, extra)
        ratio = statistics.median(web) / statistics.median(desk)
        print("browser, %s (%s), 2,500 buildings: %s; empty city %.2f ms; ratio to desktop (medians) %.2f"
              " (budget 2.0)" % (name, renderer, fmt(web), empty, ratio))
    print("load average after: %.1f %.1f %.1f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
