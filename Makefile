# Developer entry points. On a fresh machine use ./play and ./run-tests, which install make
# and the rest first (scripts/install-deps needs only bash and apt).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MODE_FLAGS =

WEB_BUILD ?= build-web
PORT ?= 8000

.PHONY: play test deps configure build clean bench web web-serve

deps:
	@bash scripts/install-deps

# `play` insists on the window; `test` makes warnings errors (a developer's build). Each only
# sets its own option, so switching between them does not rebuild everything.
configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(MODE_FLAGS) $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: MODE_FLAGS += -DOIKIST_REQUIRE_FRONTEND=ON
play: build
	@./$(BUILD)/oikist $(ARGS)

test: MODE_FLAGS += -DOIKIST_WERROR=ON
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD)/oikist_bench

clean:
	rm -rf $(BUILD)

# The browser build (WebAssembly, WebGL2) with Debian's emscripten: index.html, oikist.js,
# oikist.wasm and oikist.data in $(WEB_BUILD)/, ready for any static web host.
web: deps
	@command -v emcmake >/dev/null || { echo "make web: emscripten is missing (scripts/install-deps)"; exit 1; }
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DOIKIST_WERROR=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "Oikist in the browser: http://localhost:$(PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)
