# Developer entry points. On a fresh machine use ./play and ./run-tests, which install make
# and the rest first (scripts/install-deps needs only bash and apt).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MODE_FLAGS =

.PHONY: play test deps configure build clean bench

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
