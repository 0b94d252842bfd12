// Runs before the program's main. The browser gives the program no file of its own, so Qt would
// find no program file name: the name it has on the desktops, in the module's file system.
Module["thisProgram"] = "/Kreisbahnen";
Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
    FS.writeFile("/Kreisbahnen", "");
}]);
