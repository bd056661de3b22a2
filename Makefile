# The two commands of the README:
#   make run   installs what is missing, builds, installs the suite into the
#              default machine root and runs the main job;
#   make test  the same set-up, then every test.
# CI=true builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer.

JOBS      ?= $(shell nproc)
BUILD     ?= build
ifeq ($(CI),true)
TESTBUILD ?= build-san
TESTFLAGS := -DKV_SANITIZE=ON
# The sanitizer build installs into a machine root of its own, so it never
# replaces the user's installed suite.
TESTROOT  := KV_WINROOT=$(abspath $(TESTBUILD))/root
else
TESTBUILD ?= $(BUILD)
TESTFLAGS :=
TESTROOT  :=
endif
CMAKEFLAGS ?=

.PHONY: all deps build install run test test-build bench clean

all: build

deps:
	bash install/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKEFLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

install: build
	bash install/install.sh $(BUILD)

run: install
	bash install/run_main.sh $(BUILD)

test-build: deps
	@if [ ! -f $(TESTBUILD)/build.ninja ]; then cmake -S . -B $(TESTBUILD) -G Ninja $(TESTFLAGS) $(CMAKEFLAGS); fi
	cmake --build $(TESTBUILD) -j $(JOBS)

test: test-build
	$(TESTROOT) bash install/install.sh $(TESTBUILD)
	cd $(TESTBUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan_suppressions.txt \
	  ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf build build-san
