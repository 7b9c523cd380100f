console.error("[cloud-double] not built yet");
process.exit(1);
