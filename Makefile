# Developer shortcuts; every target calls the project's scripts, which hold the logic.
.PHONY: deps build run demo test test-sanitize screenshot bench fuzz soak package package-test \
        fresh-test cross cross-test

deps:
	scripts/install-deps
build: deps
	scripts/build
run:
	./run.sh
demo:
	./run.sh --demo
test:
	./test.sh
test-sanitize:
	./test.sh --sanitize
screenshot:
	scripts/screenshot
fuzz:
	scripts/fuzz $(or $(SECONDS),60)
soak:
	scripts/soak
bench:
	scripts/bench
package:
	scripts/package $(filter arm64 armhf,$(ARCH))
package-test:
	scripts/package-test
fresh-test:
	scripts/fresh-test $(or $(SUITE),trixie)
# ARM: make cross ARCH=arm64 (or armhf) builds build-ARCH/ and runs its tests under qemu.
cross:
	scripts/cross $(or $(ARCH),arm64)
cross-test:
	scripts/cross arm64
	scripts/cross armhf
