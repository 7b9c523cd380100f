# The entry points. `make run` opens the till against the local cloud stand-in;
# `make test` sets up, builds and runs every suite.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)
CLOUD_PORT ?= 8787
# The front end's cloud origin is fixed when it is built; demo and test builds talk to the local stand-in.
CLOUD_ORIGIN ?= http://127.0.0.1:$(CLOUD_PORT)

.PHONY: setup configure build web test test-web test-native run bench fuzz

setup:
	scripts/setup-deps

# The front end is built again only when its sources, the shared design files, the packages or the
# cloud origin changed: an unchanged bundle is not rewritten, so nothing embedding it is rebuilt.
WEB_STAMP := $(BUILD)/web-built
# Every file of the front end, tests included, is what the type check reads; the bundle is built from the rest.
WEB_FILES := $(shell find apps/web packages/ui -name node_modules -prune -o -type f -print 2>/dev/null)
WEB_SOURCES := $(filter-out %.test.ts %.test.tsx apps/web/tests/%,$(WEB_FILES))

$(BUILD)/web-origin: FORCE
	@mkdir -p $(@D)
	@[ "$$(cat $@ 2>/dev/null)" = "$(CLOUD_ORIGIN)" ] || echo "$(CLOUD_ORIGIN)" >$@

$(WEB_STAMP): $(WEB_SOURCES) package-lock.json $(BUILD)/web-origin $(if $(wildcard web/dist/index.html),,FORCE) | setup
	VITE_WENDRILO_CLOUD_ORIGIN=$(CLOUD_ORIGIN) npm run bundle -w apps/web
	touch $@

web: $(WEB_STAMP)

# The front end's type check. It needs nothing built, so `build` runs it beside the native build.
WEB_TYPED := $(BUILD)/web-typed
$(WEB_TYPED): $(WEB_FILES) package-lock.json
	npm run typecheck -w apps/web
	touch $@

# The bundle a LAN hub serves to browsers, for the hub's browser test (ctest builds it first, through this
# rule): built again only when the front end changed. Not beside the program, where the hubs of the other
# tests would find it.
$(BUILD)/test-lan-web-built: $(WEB_TYPED) $(WEB_SOURCES) package-lock.json
	WENDRILO_LAN_WEB_OUT=$(BUILD)/test-lan-web scripts/build-lan-web --checked
	touch $@

FORCE:

# Configured once; ninja configures again by itself when a CMakeLists.txt changes.
configure: setup
	@grep -qxF 'WENDRILO_CLOUD_ORIGIN:STRING=$(CLOUD_ORIGIN)' $(BUILD)/CMakeCache.txt 2>/dev/null && \
	  [ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) -G Ninja -DWENDRILO_CLOUD_ORIGIN=$(CLOUD_ORIGIN)

# The program embeds web/dist, so the front end is bundled first. Either the native build or the front end's
# type check failing fails the build.
build: web configure
	@$(MAKE) --no-print-directory $(WEB_TYPED) & checking=$$!; \
	  cmake --build $(BUILD) -j $(JOBS); built=$$?; \
	  wait $$checking && exit $$built

test-web: build
	npm test

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every suite: the front end in UTC and in Asia/Riyadh, the native suite and the desktop journeys,
# side by side where network namespaces can be made (scripts/run-tests).
test: build
	scripts/run-tests $(BUILD) $(JOBS)

# Only what the window needs (the stand-in runs from its sources): no tests, no benchmarks.
run: web configure
	cmake --build $(BUILD) -j $(JOBS) --target wendrilo
	scripts/run-demo $(CLOUD_PORT)

bench: build
	scripts/run-benchmarks

# Fuzzes the statement gate and the read door's whole road with clang's
# libFuzzer in their own build tree, each for FUZZ_SECONDS (new inputs are kept
# in the tree's corpus for the next run).
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := replica_gate read_door

fuzz: setup
	cmake -S tests/fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  $(FUZZ_BUILD)/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -dict=tests/fuzz/replica_gate.dict \
	    $(FUZZ_BUILD)/corpus/$$target tests/fuzz/seeds/replica_gate || exit 1; \
	done
