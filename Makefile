# The entry points. `make run` opens the till against the local cloud stand-in;
# `make test` sets up, builds and runs every suite.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)
CLOUD_PORT ?= 8787
# The front end's cloud origin is fixed when it is built; demo and test builds talk to the local stand-in.
CLOUD_ORIGIN ?= http://127.0.0.1:$(CLOUD_PORT)

.PHONY: setup build web native test test-web test-native run bench fuzz

setup:
	scripts/setup-deps

web: setup
	VITE_WENDRILO_CLOUD_ORIGIN=$(CLOUD_ORIGIN) npm run build

# The program embeds web/dist, so the front end is built first.
native: web
	cmake -S . -B $(BUILD) -G Ninja -DWENDRILO_CLOUD_ORIGIN=$(CLOUD_ORIGIN)
	cmake --build $(BUILD) -j $(JOBS)

build: native

test-web: build
	npm test

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The native suite runs last so that its summary closes the output.
test: build
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-native

run: build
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
