# flags: style=sections fences fence-style=skip fence-min-lines=2
class IOBinding:
    def close(self):
        # Undo command bindings
        self.text.unbind("<<open-window-from-file>>", self.__id_open)
        self.text.unbind("<<save-window>>", self.__id_save)
        self.text.unbind("<<save-copy-of-window-as-file>>", self.__id_savecopy)
        # Break cycles: ruff would ignore marks right after the pair

        self.editwin = None
        self.text = None
        self.filename_change_hook = None
# output
class IOBinding:
    def close(self):
        # Undo command bindings
        # fmt: off
        # zorbel: aligned
        self.text.unbind("<<open-window-from-file>>",       self.__id_open)
        self.text.unbind("<<save-window>>",                 self.__id_save)
        self.text.unbind("<<save-copy-of-window-as-file>>", self.__id_savecopy)
        # Break cycles: ruff would ignore marks right after the pair

        self.editwin              = None
        self.text                 = None
        # fmt: on
        self.filename_change_hook = None
